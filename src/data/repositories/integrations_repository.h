#pragma once

#include "data/models/integrations.h"
#include "data/repositories/json_file.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// What a message to all customers achieved. `failed` holds "name: error" per customer not reached.
struct MarketingResult
{
    qint64 recipients = 0;
    qint64 sent = 0;
    QStringList failed;

    bool operator==(const MarketingResult &) const = default;
};

// The integrations the service hosts for the firm: credential forms, e-invoices and e-way bills, the
// Google business listing, WhatsApp and SMS messages, and online payment links. E-invoice, e-way bill and
// transport writes announce invoices as soon as the answer arrives; a refreshed link that is paid announces
// payments, then invoices.
class IntegrationsRepository
{
public:
    IntegrationsRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<QList<Integration>> integrations();
    // `values` maps each field key of the provider's form to its text; answers the whole list.
    QCoro::Task<QList<Integration>> save(QString provider, QMap<QString, QString> values);
    QCoro::Task<> disconnect(QString provider);
    QCoro::Task<> testMessage(QString channel, QString to);
    QCoro::Task<QString> webhookUrl();

    QCoro::Task<EinvoiceInfo> einvoice(QString invoiceId);
    QCoro::Task<EinvoiceInfo> generateEinvoice(QString invoiceId);
    QCoro::Task<EinvoiceInfo> recordIrn(QString invoiceId, QString irn, QString ackNo, QString ackDate);
    // `reason` is the cancellation reason's code, "1" to "4".
    QCoro::Task<EinvoiceInfo> cancelEinvoice(QString invoiceId, QString reason, QString remark,
                                             bool onPortal);
    QCoro::Task<JsonFile> einvoiceJson(QString invoiceId);
    QCoro::Task<EinvoiceInfo> generateEway(QString invoiceId);
    QCoro::Task<EinvoiceInfo> recordEway(QString invoiceId, QString ewayBillNo);
    QCoro::Task<JsonFile> ewayJson(QString invoiceId);
    QCoro::Task<EinvoiceInfo> saveTransport(QString invoiceId, Transport transport);

    QCoro::Task<QString> googleAuthUrl();
    QCoro::Task<QList<GoogleLocation>> googleLocations();
    QCoro::Task<> chooseGoogleLocation(GoogleLocation location);
    QCoro::Task<GoogleProfileInfo> googleProfile();
    QCoro::Task<GoogleProfileInfo> saveGoogleProfile(QString description, QString website);
    QCoro::Task<GoogleReviews> googleReviews();
    QCoro::Task<> replyToReview(QString reviewId, QString comment);
    QCoro::Task<> googlePost(QString summary, QString learnMoreUrl);

    QCoro::Task<MarketingResult> marketing(QString channel, QString text);
    QCoro::Task<> sendInvoice(QString invoiceId, QString channel, std::optional<QString> phone);
    QCoro::Task<> sendPayment(QString paymentId, QString channel, std::optional<QString> phone);
    QCoro::Task<> sendReminder(QString partyId, double amount, QString channel, std::optional<QString> phone);
    QCoro::Task<QList<MessageEntry>> messages();

    QCoro::Task<PaymentLink> createPaymentLink(QString invoiceId);
    QCoro::Task<PaymentLink> refreshPaymentLink(QString linkId);

private:
    QCoro::Task<EinvoiceInfo> einvoiceWrite(QString path, std::optional<QJsonValue> body, bool put = false);
    QCoro::Task<JsonFile> jsonFile(QString path, QString fallbackName);

    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
