#pragma once

#include "http/http_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane::devserver {

class Collections;
class Store;
struct PortalDocument;

// The services the firm connects to through the server, played locally: the key forms ("/integrations",
// secrets kept and answered only as a short marker), WhatsApp and SMS messages ("/messages", recorded as
// sent and never sent anywhere; numbers whose last ten digits start with 99999 fail), e-invoices and e-way
// bills ("/einvoice", made-up IRNs and numbers), online payment links ("/online-payments") and the Google
// listing ("/google-profile", a stored profile). With `testRoutes` two knobs answer: POST
// "/online-payments/links/<id>/test-pay" (the next refresh finds the link paid and records a Payment-In) and
// POST "/google-profile/test-connect" (signs a made-up Google account in).
class IntegrationRoutes
{
public:
    IntegrationRoutes(Store &store, Collections &collections, bool testRoutes = false);

    // Whether `phone` is in the range that fails on purpose.
    static bool isFailingNumber(const QString &phone);

    // The endpoints.
    //
    // The key forms, an administrator's: GET "/integrations", PUT and DELETE "/integrations/{provider}".
    Reply listIntegrations(const Request &request, const Caller &caller);
    Reply saveIntegration(const Request &request, const Caller &caller);
    Reply removeIntegration(const Request &request, const Caller &caller);
    // GET "/messages"; POST "/messages/test", "/messages/invoices/{id}", "/messages/payments/{id}",
    // "/messages/reminders" and "/messages/marketing" (an administrator's).
    Reply listMessages(const Request &request, const Caller &caller);
    Reply sendTest(const Request &request, const Caller &caller);
    Reply sendInvoice(const Request &request, const Caller &caller);
    Reply sendReceipt(const Request &request, const Caller &caller);
    Reply sendReminder(const Request &request, const Caller &caller);
    Reply sendMarketing(const Request &request, const Caller &caller);
    // "/einvoice/{invoiceId}": GET its state; POST ".../generate", ".../record", ".../cancel"; PUT
    // ".../transport"; POST ".../eway/generate", ".../eway/record"; GET the portals' files
    // ".../einvoice-json" and ".../eway-json". Refused to a salesman.
    Reply einvoiceState(const Request &request, const Caller &caller);
    Reply generateEinvoice(const Request &request, const Caller &caller);
    Reply recordEinvoice(const Request &request, const Caller &caller);
    Reply cancelEinvoice(const Request &request, const Caller &caller);
    Reply saveTransport(const Request &request, const Caller &caller);
    Reply generateEway(const Request &request, const Caller &caller);
    Reply recordEway(const Request &request, const Caller &caller);
    Reply einvoiceJson(const Request &request, const Caller &caller);
    Reply ewayJson(const Request &request, const Caller &caller);
    // GET "/online-payments/webhook-url" (an administrator's), POST "/online-payments/invoices/{id}/link",
    // POST "/online-payments/links/{id}/test-pay" (none without the test knobs) and ".../refresh".
    Reply webhookUrl(const Request &request, const Caller &caller);
    Reply invoiceLink(const Request &request, const Caller &caller);
    std::optional<Reply> testPay(const Request &request, const Caller &caller);
    Reply refreshLink(const Request &request, const Caller &caller);
    // The Google listing, an administrator's: GET "/google-profile/auth-url", POST ".../test-connect" (none
    // without the test knobs), GET ".../locations", POST ".../location", GET and PUT ".../profile", POST
    // ".../posts", GET ".../reviews" and POST ".../reviews/reply".
    Reply googleAuthUrl(const Request &request, const Caller &caller);
    std::optional<Reply> googleTestConnect(const Request &request, const Caller &caller);
    Reply googleLocations(const Request &request, const Caller &caller);
    Reply googleChooseLocation(const Request &request, const Caller &caller);
    Reply googleProfile(const Request &request, const Caller &caller);
    Reply saveGoogleProfile(const Request &request, const Caller &caller);
    Reply googlePost(const Request &request, const Caller &caller);
    Reply googleReviews(const Request &request, const Caller &caller);
    Reply replyToReview(const Request &request, const Caller &caller);

private:
    // What a message is sent with: the body and the firm's name.
    struct Outgoing
    {
        QJsonObject body;
        QString business;
    };
    // An e-invoice request: the invoice its path names, its e-invoice state (as kept, to be changed) and
    // the body.
    struct EinvoiceCall
    {
        QJsonObject invoice;
        QString id;
        QJsonObject state;
        bool hasIrn = false;
        QJsonObject body;
    };
    // What a request of the Google listing needs before it is answered.
    enum class GoogleNeeds {
        Nothing,
        Connection, // a Google account signed in
        Listing, // and the listing chosen
    };
    struct GoogleCall
    {
        QJsonObject state;
        QJsonObject body;
        QString firmName;
        QJsonObject chosen;
        // With a listing: its profile and reviews, as kept or as a new listing shows them.
        QJsonObject profile;
        QJsonArray reviews;
    };

    QJsonArray integrationList(const Caller &caller);
    Reply save(const Request &request, const Caller &caller, const QString &provider);
    bool connected(const Caller &caller, const QString &provider);
    QJsonObject stored(const Caller &caller, const QString &collection, const QString &id);
    void keep(const Caller &caller, const QString &collection, QJsonObject record);

    // Records one message; a number of the failing range is recorded as failed. Answers what to reply.
    Reply logMessage(const Caller &caller, const QString &channel, const QString &kind, const QString &to,
                     const QString &body, const QString &partyName);
    QString checkedChannel(const Caller &caller, const QJsonObject &body);

    QJsonObject invoiceOf(const Caller &caller, const QString &id);
    QJsonObject einvoiceInfo(const Caller &caller, const QJsonObject &invoice);
    // The document with its firm and party, as the portals' files are made from them.
    PortalDocument portalDocument(const Caller &caller, const QJsonObject &invoice);
    QStringList einvoiceProblems(const Caller &caller, const QJsonObject &invoice);
    QStringList ewayProblems(const Caller &caller, const QJsonObject &invoice, const QJsonObject &state);
    void keepEinvoice(const Caller &caller, QJsonObject invoice, const QJsonObject &state);

    QJsonObject googleState(const Caller &caller);

    Outgoing outgoing(const Request &request, const Caller &caller);
    // The number typed in the body, else the party's own.
    QString phoneOf(const Caller &caller, const QJsonObject &body, const QString &partyId);
    EinvoiceCall einvoiceCall(const Request &request, const Caller &caller);
    // Keeps the changed state and answers the invoice's e-invoice details.
    Reply einvoiceAnswer(const Caller &caller, const EinvoiceCall &call);
    void requirePortal(const Caller &caller);
    Reply portalFile(const EinvoiceCall &call, const Caller &caller, bool einvoiceFile);
    // The payment link the path names, of an invoice the caller may see.
    QJsonObject linkOf(const Request &request, const Caller &caller);
    GoogleCall googleCall(const Request &request, const Caller &caller, GoogleNeeds needs);

    Store &m_store;
    Collections &m_collections;
    bool m_testRoutes;
};

} // namespace orvane::devserver
