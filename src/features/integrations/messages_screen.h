#pragma once

#include "core/list_cubit.h"
#include "data/models/integrations.h"
#include "shared/bound_holder.h"
#include "shared/value_cubit.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <QPlainTextEdit>
#include <QPushButton>

namespace orvane {

class IntegrationsRepository;
class RowsCard;

// "/messages": one message to all customers by WhatsApp or SMS through the server, and the log of every
// message the app sent through the server, failures in red with the provider's error.
class MessagesScreen : public QWidget
{
    Q_OBJECT

public:
    // `go` pushes a route ("/integrations").
    MessagesScreen(IntegrationsRepository &repository, std::function<void(const QString &)> go,
                   QWidget *parent = nullptr);
    ~MessagesScreen() override;

    ListCubit<MessageEntry> &holder() const { return *m_cubit; }
    ValueCubit<QString> &channel() const { return *m_channel; }
    // The composer's editor, once the log has loaded.
    QPlainTextEdit *messageField() const { return m_message; }

    // Asks, then sends the message to every customer with a phone number.
    void send();

private:
    QWidget *makePage();
    void renderRows(const ListState<MessageEntry> &state);
    QCoro::Task<> sendNow(QString channel, QString text);

    IntegrationsRepository *m_repository;
    std::function<void(const QString &)> m_go;
    BoundHolder<ListCubit<MessageEntry>> m_cubit;
    BoundHolder<ValueCubit<QString>> m_channel;
    QPointer<QPlainTextEdit> m_message;
    QPointer<RowsCard> m_rows;
    QPointer<QPushButton> m_whatsapp;
    QPointer<QPushButton> m_sms;
};

} // namespace orvane
