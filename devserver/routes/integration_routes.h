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

    std::optional<Reply> route(const Request &request, const Caller &caller);

    // Whether `phone` is in the range that fails on purpose.
    static bool isFailingNumber(const QString &phone);

private:
    std::optional<Reply> integrations(const Request &request, const Caller &caller);
    std::optional<Reply> messages(const Request &request, const Caller &caller);
    std::optional<Reply> einvoice(const Request &request, const Caller &caller);
    std::optional<Reply> payments(const Request &request, const Caller &caller);
    std::optional<Reply> google(const Request &request, const Caller &caller);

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

    Store &m_store;
    Collections &m_collections;
    bool m_testRoutes;
};

} // namespace orvane::devserver
