#pragma once

#include "core/list_cubit.h"
#include "core/submit_cubit.h"
#include "data/models/integrations.h"
#include "shell/shared_dialogs.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class IntegrationsRepository;
class UrlOpener;

// Sends one prepared message to a customer: by a connected channel through the server, or by opening
// WhatsApp on this device with the message ready. The caller decides what is sent; the dialog collects
// the number and the channel.
class SendDialog : public QDialog
{
    Q_OBJECT

public:
    SendDialog(IntegrationsRepository &repository, UrlOpener &links, QString title, QString text,
               std::optional<QString> phone, SendAction send, QWidget *parent = nullptr);
    ~SendDialog() override;

    QLineEdit *numberField() const { return m_number; }
    ListCubit<Integration> &channels() const { return *m_channels; }
    // The channel buttons shown now, in the server's order.
    QList<QPushButton *> channelButtons() const { return m_buttons; }

    void sendBy(const QString &channel);
    void openOnDevice();

private:
    void renderChannels();
    void renderSubmit();

    IntegrationsRepository *m_repository;
    UrlOpener *m_links;
    QString m_text;
    SendAction m_send;
    std::shared_ptr<ListCubit<Integration>> m_channels;
    std::shared_ptr<SubmitCubit<bool>> m_submit;
    QLineEdit *m_number;
    QWidget *m_loading;
    QLabel *m_notConnected;
    QVBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
    QPushButton *m_device = nullptr;
    QPointer<QWidget> m_caller;
};

// The display name of a channel id ("whatsapp" → "WhatsApp", "sms" → "SMS").
QString channelDisplayName(const QString &channel);

// Opens the send dialog over `context` and returns it; it deletes itself when closed. A successful send
// closes it and shows "Sent" over `context`.
SendDialog *showSendDialog(QWidget *context, IntegrationsRepository &repository, UrlOpener &links,
                           const QString &text, const std::optional<QString> &phone, SendAction send,
                           const QString &title);

} // namespace orvane
