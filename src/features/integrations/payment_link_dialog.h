#pragma once

#include "features/integrations/payment_link_cubit.h"
#include "shared/bound_holder.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvane {

class Clipboard;
class IntegrationsRepository;
class UrlOpener;

// One unpaid invoice's online payment link: its amount, address and state, with copying, sending it to the
// customer and asking whether it has been paid.
class PaymentLinkDialog : public QDialog
{
    Q_OBJECT

public:
    PaymentLinkDialog(IntegrationsRepository &repository, Clipboard &clipboard, UrlOpener &links,
                      QString partyName, QString id, QString number, QWidget *parent = nullptr);
    ~PaymentLinkDialog() override;

    PaymentLinkCubit &holder() const { return *m_cubit; }

    void copy();
    void send();
    // The message sent with the link.
    QString message() const;

private:
    void render(const PaymentLinkState &state);

    IntegrationsRepository *m_repository;
    Clipboard *m_clipboard;
    UrlOpener *m_links;
    QString m_partyName;
    QString m_id;
    QString m_number;
    BoundHolder<PaymentLinkCubit> m_cubit;
    QStackedWidget *m_body;
    QLabel *m_failure;
    QLabel *m_amount;
    QLabel *m_url;
    QLabel *m_paid;
    QLabel *m_unpaid;
    QWidget *m_progress;
    QPushButton *m_copy;
    QPushButton *m_send;
    QPushButton *m_check;
    int m_revision = 0;
};

PaymentLinkDialog *showPaymentLinkDialog(QWidget *context, IntegrationsRepository &repository,
                                         Clipboard &clipboard, UrlOpener &links, const QString &partyName,
                                         const QString &id, const QString &number);

} // namespace orvane
