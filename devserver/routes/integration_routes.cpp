/*
 * Answers a firm's requests about outside services: provider keys, messages, e-invoices and e-way
 * bills, payment links and a Google listing. The outcomes of sending, filing and listing changes
 * are worked out here and kept as records beside the firm's own. A handler checks the caller,
 * loads the record concerned, refuses bad input by throwing, then stores the new state through
 * `keep` or the store and answers. The e-invoice handlers share `einvoiceCall` and
 * `einvoiceAnswer`, the Google ones share `googleCall`, and the sending ones end in `logMessage`.
 * A link reported paid becomes a payment through `PaymentRoutes`.
 */
#include "routes/integration_routes.h"

#include "books/salesman_rule.h"
#include "routes/collections.h"
#include "http/http_types.h"
#include "routes/collections.h"
#include "routes/payment_routes.h"
#include "routes/portal_files.h"
#include "store/firms.h"
#include "store/store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

// Where each kind of state is kept beside the firm's records.
const QString kIntegrations = s("integration-keys");
// One record for each send attempt, failed ones included.
const QString kMessages = s("message-log");
// Keyed by the invoice's own id; an invoice without a record here has the status "none".
const QString kEinvoices = s("einvoice-states");
// Each link has its own id and names its invoice in `invoiceId`, so finding the link of an invoice
// means going through the firm's links.
const QString kLinks = s("payment-links");
// A single record per firm, under the id "state", holding the connection, the chosen listing, the
// profile, the posts and the reviews.
const QString kGoogle = s("google-profile");

// The most parties one marketing request writes to; parties past it are neither tried nor named in
// the answer.
const int kMarketingLimit = 500;

// One input of a provider's key form. `save` checks what is sent against it and `integrationList`
// describes it to the client, so a field added to the table needs no other code to be shown and
// stored.
struct Field
{
    const char *key;
    const char *label;
    // A secret is not sent back, only a marker of it, and an empty text sent for it keeps the one
    // held.
    bool secret;
    bool required;
    // Must not be null: `integrationList` reads its first character to see whether there is a
    // text. Use "" for none.
    const char *help;
    // When not empty, a text sent must equal one of these exactly, in the same case.
    QStringList options;
};

// A service a firm can connect. The `id` is both the path segment of its requests and the id of
// its record in `kIntegrations`, so changing one would cut firms off from the keys they have
// stored.
struct Provider
{
    const char *id;
    const char *title;
    const char *help;
    // Empty for a service that is not connected by keys; `save` refuses such a provider.
    QList<Field> fields;
};

// The table is built on the first call and lives until the program ends, so the pointers
// `providerOf` hands out stay valid. Its order is the order in which the client gets the
// providers.
const QList<Provider> &providers()
{
    static const QList<Provider> list {
        {"whatsapp",
         "WhatsApp",
         "Send invoices, receipts and reminders by WhatsApp from your WhatsApp Business account.",
         {{"phoneNumberId", "Phone number ID", false, true, "From the WhatsApp Business settings.", {}},
          {"accessToken", "Access token", true, true, "A permanent token of your business app.", {}},
          {"template", "Template name", false, false, "The approved template for a first message.", {}}}},
        {"sms",
         "SMS",
         "Send invoices, receipts and reminders by SMS.",
         {{"senderId", "Sender ID", false, true, "Six letters, as registered for DLT.", {}},
          {"apiKey", "API key", true, true, "", {}},
          {"dltTemplateId",
           "DLT template ID",
           false,
           false,
           "The approved template for these messages.",
           {}}}},
        {"einvoice",
         "E-invoice portal",
         "File e-invoices and e-way bills on the government portal directly.",
         {{"gstin", "GSTIN", false, true, "", {}},
          {"username", "API user name", false, true, "", {}},
          {"password", "API password", true, true, "", {}},
          {"environment", "Environment", false, true, "", {s("sandbox"), s("production")}},
          {"publicKey", "Portal public key", true, false, "Paste the key the portal gave you.", {}}}},
        {"razorpay",
         "Online payments (Razorpay)",
         "Make payment links for invoices; paid links are recorded as Payment-In by themselves.",
         {{"keyId", "Key ID", false, true, "", {}},
          {"keySecret", "Key secret", true, true, "", {}},
          {"webhookSecret", "Webhook secret", true, false, "Set the same secret on the webhook.", {}}}},
        {"google_profile",
         "Google Business Profile",
         "Update your listing, post offers and answer reviews.",
         {}},
    };
    return list;
}

// Null for an unknown id. `save` dereferences the result unchecked, so a route must test the id
// first, as `saveIntegration` does.
const Provider *providerOf(const QString &id)
{
    for (const Provider &p : providers()) {
        if (id == QLatin1String(p.id))
            return &p;
    }
    return nullptr;
}

// Whatever is not "sms" reads as WhatsApp, so the channel has to be checked before it comes here.
QString channelName(const QString &channel)
{
    return channel == QLatin1String("sms") ? s("SMS") : s("WhatsApp");
}

// Drops the plus sign, spaces and dashes: "+91 99999-12345" gives "919999912345".
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

// Two decimals after a point and no grouping of thousands: 1234.5 gives "1234.50".
QString money(double amount)
{
    return QString::number(amount, 'f', 2);
}

// UTC in a fixed-width ISO form, so that comparing two of these as text compares the times.
// `listMessages` sorts by that; a local time or another format would break its order.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// A short marker of a secret: never more than its last four characters, and only of a long one.
QString markerOf(const QString &secret)
{
    const QString dots = s("••••");
    // With 12 characters or more the last four show: "abcdefghijkl" gives "••••ijkl". One of 11
    // characters gives the dots alone, since four of so few would tell too much.
    return secret.size() >= 12 ? dots + secret.right(4) : dots;
}

// Makes a number of exactly `count` digits that does not start with 0, so it keeps its length even
// where it is read as a number.
QString randomDigits(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out.append(QChar(u'0' + QRandomGenerator::global()->bounded(10)));
    // "0482" becomes "1482".
    if (out.startsWith(QLatin1Char('0')))
        out[0] = QLatin1Char('1');
    return out;
}

// JSON text whose object keys keep the order given (QJsonObject sorts them): the portal's upload files.
QByteArray orderedObject(const QList<QPair<const char *, QByteArray>> &members)
{
    // The values must already be encoded JSON, as `jsonOf` gives them, and the keys go in
    // unescaped, so they must be plain names. Members a = 1 and b = 2 give {"a":1,"b":2}.
    QByteArray out = "{";
    for (const auto &[key, value] : members) {
        // More than the opening brace is there, so a member came before this one and a comma is
        // due.
        if (out.size() > 1)
            out += ',';
        out += '"' + QByteArray(key) + "\":" + value;
    }
    return out + '}';
}

QByteArray jsonOf(const QJsonValue &value)
{
    // A value on its own: wrapped in an array to encode, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    // Takes off the two brackets: ["a.json"] has 10 characters, and the 8 from the second on are
    // the quoted text. A bare value cannot be encoded directly because a QJsonDocument holds an
    // array or an object.
    return wrapped.mid(1, wrapped.size() - 2);
}

// The body is the JSON an `HttpError` builds, so a client sees the same shape as for a thrown
// error, and `sendMarketing` can read the message back from it.
Reply failedReply(int status, const QString &message, const QString &code)
{
    // Answered without throwing, so that what was recorded on the way stays.
    return Reply {status, HttpError(status, message, code).toJson()};
}

} // namespace

// `testRoutes` decides whether `testPay` and `googleTestConnect` change anything; without it they
// hand back no reply.
IntegrationRoutes::IntegrationRoutes(Store &store, Collections &collections, bool testRoutes)
    : m_store(store)
    , m_collections(collections)
    , m_testRoutes(testRoutes)
{ }

// Decides the outcome of a send from the number alone: it fails when there are at least ten digits
// and the last ten begin with 99999. "+91 99999 12345" fails whatever its country code, while
// "99999" by itself is too short to match.
bool IntegrationRoutes::isFailingNumber(const QString &phone)
{
    const QString digits = digitsOf(phone);
    return digits.size() >= 10 && digits.right(10).startsWith(QLatin1String("99999"));
}

// A missing record reads as an empty object, so callers can go on to `value()` without a check. A
// caller that must tell missing from empty has to ask the store itself, as `connected` does.
QJsonObject IntegrationRoutes::stored(const Caller &caller, const QString &collection, const QString &id)
{
    return m_store.record(caller.firmId, collection, id).value_or(QJsonObject {});
}

// Inserts the record or updates the one with the same id. The record must carry its own "id",
// which is why `einvoiceCall` and `googleCall` put it into the state they load: a state not stored
// before comes back empty.
void IntegrationRoutes::keep(const Caller &caller, const QString &collection, QJsonObject record)
{
    const QString id = record.value(s("id")).toString();
    if (m_store.record(caller.firmId, collection, id))
        m_store.updateRecord(caller.firmId, collection, record);
    else
        m_store.insertRecord(caller.firmId, collection, record);
}

// For a provider with keys the record's existence is enough, since `save` writes it only after the
// required fields have passed. Google's record carries a flag of its own instead.
bool IntegrationRoutes::connected(const Caller &caller, const QString &provider)
{
    if (provider == QLatin1String("google_profile"))
        return googleState(caller).value(s("connected")).toBool();
    return m_store.record(caller.firmId, kIntegrations, provider).has_value();
}

// ---- Key forms ----

QJsonArray IntegrationRoutes::integrationList(const Caller &caller)
{
    // Builds the whole settings list; both reading and saving answer with it, so the client can
    // redraw from either. Providers not yet connected are listed too, with their fields lacking a
    // value.
    QJsonArray list;
    for (const Provider &p : providers()) {
        const QJsonObject keys = stored(caller, kIntegrations, s(p.id)).value(s("values")).toObject();
        QJsonArray fields;
        for (const Field &f : p.fields) {
            QJsonObject field {{s("key"), s(f.key)},
                               {s("label"), s(f.label)},
                               {s("secret"), f.secret},
                               {s("required"), f.required}};
            // Tests the first character, so an empty help text is left out of the answer.
            if (*f.help)
                field.insert(s("help"), s(f.help));
            if (!f.options.isEmpty())
                field.insert(s("options"), QJsonArray::fromStringList(f.options));
            const QString value = keys.value(s(f.key)).toString();
            // A secret goes out as a marker under "stored", a plain value as it is under "value".
            // Keep the two names apart, or a client could send the marker back as if it were the
            // key.
            if (f.secret) {
                if (!value.isEmpty())
                    field.insert(s("stored"), markerOf(value));
            } else if (!value.isEmpty()) {
                field.insert(s("value"), value);
            }
            fields.append(field);
        }
        QJsonObject entry {{s("provider"), s(p.id)},
                           {s("title"), s(p.title)},
                           {s("help"), s(p.help)},
                           {s("connected"), connected(caller, s(p.id))},
                           {s("fields"), fields}};
        // Google has no key fields to show, so the account and the chosen listing are told under
        // "info" instead, and only while it is connected.
        if (s(p.id) == QLatin1String("google_profile")) {
            const QJsonObject google = googleState(caller);
            if (google.value(s("connected")).toBool()) {
                QJsonObject info {{s("email"), google.value(s("email"))}};
                const QJsonObject chosen = google.value(s("chosen")).toObject();
                // Connected but with no listing chosen yet: only the email is shown.
                if (!chosen.isEmpty())
                    info.insert(s("location"), chosen.value(s("title")));
                entry.insert(s("info"), info);
            }
        }
        list.append(entry);
    }
    return list;
}

Reply IntegrationRoutes::listIntegrations(const Request &, const Caller &caller)
{
    requireAdmin(caller);
    return Reply {200, integrationList(caller)};
}

// An unknown provider must be turned away here, because `save` relies on the id being in the
// table.
Reply IntegrationRoutes::saveIntegration(const Request &request, const Caller &caller)
{
    requireAdmin(caller);
    const QString &provider = request.segments[1];
    if (!providerOf(provider))
        throwNotFound();
    return save(request, caller, provider);
}

// For Google the one state record goes, and with it the chosen listing, the profile, the posts and
// the review replies. For the others the keys go, which is what makes `connected` false.
Reply IntegrationRoutes::removeIntegration(const Request &request, const Caller &caller)
{
    requireAdmin(caller);
    const QString &provider = request.segments[1];
    if (!providerOf(provider))
        throwNotFound();
    if (provider == QLatin1String("google_profile"))
        m_store.deleteRecord(caller.firmId, kGoogle, s("state"));
    else
        m_store.deleteRecord(caller.firmId, kIntegrations, provider);
    return Reply {204, QJsonValue()};
}

// Checks the fields in the order of the table and stores nothing until they have all passed. The
// stored set is rebuilt from the form: a plain field left out or empty is dropped, and keys the
// table does not know are ignored.
Reply IntegrationRoutes::save(const Request &request, const Caller &caller, const QString &provider)
{
    const Provider &p = *providerOf(provider);
    if (p.fields.isEmpty())
        throwBadRequest(s("Google is connected by signing in on the listing screen."));
    const QJsonValue sent = request.bodyObject().value(s("values"));
    if (!sent.isObject())
        throwBadRequest(s("values must be an object."));
    const QJsonObject values = sent.toObject();
    // The values held so far, needed because the client has only markers of the secrets and cannot
    // send them again.
    const QJsonObject before = stored(caller, kIntegrations, provider).value(s("values")).toObject();
    QJsonObject kept;
    for (const Field &f : p.fields) {
        const QJsonValue value = values.value(s(f.key));
        // A missing or null value passes and counts as an empty text; a number, boolean, array or
        // object is refused.
        if (!value.isUndefined() && !value.isNull() && !value.isString())
            throwBadRequest(s(f.label) + s(" must be a text."));
        QString text = value.toString();
        // An empty secret keeps the one already held.
        if (f.secret && text.isEmpty())
            text = before.value(s(f.key)).toString();
        // Comes after the stored secret has been put back, so a required secret left blank is
        // refused only when none is held. Trimming serves this check alone: the text is stored
        // with its spaces.
        if (f.required && text.trimmed().isEmpty())
            throwBadRequest(s(f.label) + s(" is required"));
        // An empty choice gets this far only for an optional field, where it means nothing was
        // chosen.
        if (!f.options.isEmpty() && !text.isEmpty() && !f.options.contains(text))
            throwBadRequest(s("Choose ") + s(f.label));
        if (text.size() > 8000)
            throwBadRequest(s(f.label) + s(" is too long."));
        // Empty texts are not stored, so an empty field and one never filled in look the same
        // later.
        if (!text.isEmpty())
            kept.insert(s(f.key), text);
    }
    keep(caller, kIntegrations,
         QJsonObject {{s("id"), provider}, {s("values"), kept}, {s("savedAt"), nowText()}});
    return Reply {200, integrationList(caller)};
}

// ---- Messages ----

QString IntegrationRoutes::checkedChannel(const Caller &caller, const QJsonObject &body)
{
    // Gives the channel only if it is one of the two known and the firm has keys for it. The
    // channel names double as provider ids, which lets `connected` take the channel as it is.
    const QString channel = body.value(s("channel")).toString();
    if (channel != QLatin1String("whatsapp") && channel != QLatin1String("sms"))
        throwBadRequest(s("channel must be \"whatsapp\" or \"sms\"."));
    if (!connected(caller, channel))
        throwBadRequest(channelName(channel)
                        + s(" is not connected. Connect it under Settings → Integrations."));
    return channel;
}

// Writes the attempt to the log and then answers 200 or 422. A failure is returned and not thrown,
// so that its log entry stays and `sendMarketing` can go on to the next party.
Reply IntegrationRoutes::logMessage(const Caller &caller, const QString &channel, const QString &kind,
                                    const QString &to, const QString &body, const QString &partyName)
{
    const bool fails = isFailingNumber(to);
    const QString error = channel == QLatin1String("sms") ? s("The number did not accept the SMS.")
                                                          : s("This number is not on WhatsApp.");
    QJsonObject entry {{s("id"), Store::newId()},  {s("channel"), channel},
                       {s("kind"), kind},          {s("to"), to},
                       {s("body"), body},          {s("status"), fails ? s("failed") : s("sent")},
                       {s("createdAt"), nowText()}, {s("sentBy"), caller.userId}};
    // The reason is kept with the entry, so the message list can show why it failed.
    if (fails)
        entry.insert(s("error"), error);
    // Left out of the entry when empty, as for a test message, which goes to a number and not to a
    // party.
    if (!partyName.isEmpty())
        entry.insert(s("partyName"), partyName);
    m_store.insertRecord(caller.firmId, kMessages, entry);
    if (fails)
        return failedReply(422, error, s("send_failed"));
    return Reply {200, QJsonObject {{s("status"), s("sent")}}};
}

// Newest first. What a salesman kept to his own data may see goes by `sentBy`, the user who sent
// the message, not by the party it went to.
Reply IntegrationRoutes::listMessages(const Request &, const Caller &caller)
{
    QList<QJsonObject> entries = m_store.records(caller.firmId, kMessages);
    // A salesman kept to his own data sees the messages he sent.
    if (keepsToOwnData(m_store, caller))
        entries.removeIf(
            [&caller](const QJsonObject &e) { return e.value(s("sentBy")).toString() != caller.userId; });
    // The times are compared as text, which works because `nowText` writes them in one fixed-width
    // form. The stable sort leaves entries of the same millisecond in the order the store gave
    // them.
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(s("createdAt")).toString() > b.value(s("createdAt")).toString();
    });
    QJsonArray list;
    for (const QJsonObject &e : entries)
        list.append(e);
    return Reply {200, list};
}

// The common start of the send handlers. They unpack the result by position as body and business,
// so the order of the members of `Outgoing` matters. A firm that is not found gives an empty name.
IntegrationRoutes::Outgoing IntegrationRoutes::outgoing(const Request &request, const Caller &caller)
{
    Outgoing out;
    out.body = request.bodyObject();
    const QJsonObject firm = Firms(m_store).firm(caller.firmId).value_or(QJsonObject {});
    out.business = firm.value(s("name")).toString();
    return out;
}

// A number typed in the request wins over the party's own and is not saved to the party. Without
// one, a party that does not exist is answered just like a party without a number.
QString IntegrationRoutes::phoneOf(const Caller &caller, const QJsonObject &body, const QString &partyId)
{
    const QString typed = body.value(s("phone")).toString().trimmed();
    if (!typed.isEmpty())
        return typed;
    const auto party = m_store.record(caller.firmId, s("parties"), partyId);
    const QString own = party ? party->value(s("phone")).toString().trimmed() : QString();
    if (own.isEmpty())
        throwBadRequest(s("The party has no mobile number. Enter one."));
    return own;
}

// Goes through `logMessage` like the others, so a test shows in the message log and fails for the
// same numbers.
Reply IntegrationRoutes::sendTest(const Request &request, const Caller &caller)
{
    const auto [body, business] = outgoing(request, caller);
    const QString channel = checkedChannel(caller, body);
    const QString to = requiredText(body, s("to"), s("Mobile number"));
    return logMessage(caller, channel, s("test"), to,
                      s("Test message from ") + business + s(". Your ") + channelName(channel)
                          + s(" connection works."),
                      QString());
}

// The channel is checked before the invoice is looked up, so a firm without the channel hears of
// that first. The text quotes the total and the balance as the invoice holds them now; a total of
// 1180 reads "₹1180.00".
Reply IntegrationRoutes::sendInvoice(const Request &request, const Caller &caller)
{
    const auto [body, business] = outgoing(request, caller);
    const QString channel = checkedChannel(caller, body);
    const QJsonObject invoice = invoiceOf(caller, request.segments[2]);
    const QString to = phoneOf(caller, body, invoice.value(s("partyId")).toString());
    const QString text = s("Dear ") + invoice.value(s("partyName")).toString() + s(", your invoice ")
        + invoice.value(s("number")).toString() + s(" for ₹") + money(invoice.value(s("total")).toDouble())
        + s(" from ") + business + s(" is ready. Balance due: ₹")
        + money(invoice.value(s("balance")).toDouble()) + s(".");
    return logMessage(caller, channel, s("invoice"), to, text, invoice.value(s("partyName")).toString());
}

Reply IntegrationRoutes::sendReceipt(const Request &request, const Caller &caller)
{
    const auto [body, business] = outgoing(request, caller);
    const QString channel = checkedChannel(caller, body);
    const auto payment = m_store.record(caller.firmId, s("payments"), request.segments[2]);
    // A payment the caller may not see is answered as if it did not exist, so the answer does not
    // give away that it does.
    if (!payment || !visibleTo(m_store, caller, s("payments"), *payment))
        throwNotFound();
    const QString to = phoneOf(caller, body, payment->value(s("partyId")).toString());
    const QString text = s("Dear ") + payment->value(s("partyName")).toString() + s(", we received ₹")
        + money(payment->value(s("amount")).toDouble()) + s(" (receipt ")
        + payment->value(s("number")).toString() + s("). Thank you! — ") + business;
    return logMessage(caller, channel, s("receipt"), to, text, payment->value(s("partyName")).toString());
}

// The party comes in the body and not in the path, so an unknown or hidden one is a bad request
// here, where the invoice and receipt handlers answer not found. The amount is the one the client
// sent; it is not worked out from the party's balance.
Reply IntegrationRoutes::sendReminder(const Request &request, const Caller &caller)
{
    const auto [body, business] = outgoing(request, caller);
    const QString channel = checkedChannel(caller, body);
    const QString partyId = requiredText(body, s("partyId"), s("partyId"));
    const auto party = m_store.record(caller.firmId, s("parties"), partyId);
    if (!party || !visibleTo(m_store, caller, s("parties"), *party))
        throwBadRequest(s("The party does not exist."));
    const QString to = phoneOf(caller, body, partyId);
    const QString text = s("Dear ") + party->value(s("name")).toString() + s(", a payment of ₹")
        + money(body.value(s("amount")).toDouble()) + s(" to ") + business
        + s(" is overdue. Please pay at your earliest.");
    return logMessage(caller, channel, s("reminder"), to, text, party->value(s("name")).toString());
}

// Sends one text to the firm's parties that have a phone, for admins only. A number that fails is
// collected and does not stop the rest, so the answer is 200 even if none got through.
Reply IntegrationRoutes::sendMarketing(const Request &request, const Caller &caller)
{
    const auto [body, business] = outgoing(request, caller);
    requireAdmin(caller);
    const QString channel = checkedChannel(caller, body);
    const QString text = body.value(s("text")).toString().trimmed();
    if (text.isEmpty())
        throwBadRequest(s("Write the message first."));
    int recipients = 0;
    int sent = 0;
    QJsonArray failed;
    for (const QJsonObject &party : m_store.records(caller.firmId, s("parties"))) {
        const QString phone = party.value(s("phone")).toString().trimmed();
        // Passed over before counting, so parties without a phone use up none of the limit.
        if (phone.isEmpty())
            continue;
        // The count goes up before the send. The 501st party with a phone takes it to 501, so it
        // is set back to 500 and the loop ends with 500 tried. That keeps `recipients` equal to
        // those sent plus those failed.
        if (++recipients > kMarketingLimit) {
            recipients = kMarketingLimit;
            break;
        }
        const QString name = party.value(s("name")).toString();
        // A fresh copy for each party: replacing in `text` itself would put the first party's name
        // into everyone's message.
        QString personal = text;
        personal.replace(s("{customer}"), name).replace(s("{business}"), business);
        // Every attempt gets a log entry of its own, with the personal text and not the template.
        const Reply one = logMessage(caller, channel, s("marketing"), phone, personal, name);
        if (one.status == 200)
            ++sent;
        else
            failed.append(QJsonObject {
                {s("name"), name},
                {s("error"), one.body.toObject().value(s("error")).toObject().value(s("message"))}});
    }
    return Reply {200, QJsonObject {{s("recipients"), recipients}, {s("sent"), sent}, {s("failed"), failed}}};
}

// ---- E-invoices and e-way bills ----

QJsonObject IntegrationRoutes::invoiceOf(const Caller &caller, const QString &id)
{
    // Loads an invoice for the handlers on invoices, e-invoices and links. One the caller may not
    // see counts as not found, so this is where that rule is kept for all of them.
    const auto invoice = m_store.record(caller.firmId, s("invoices"), id);
    if (!invoice || !visibleTo(m_store, caller, s("invoices"), *invoice))
        throwNotFound();
    return *invoice;
}

// Gathers what the portal checks and the portal files are made from. Both use this one method, so
// a file is built from the same kind of data that was checked.
PortalDocument IntegrationRoutes::portalDocument(const Caller &caller, const QJsonObject &invoice)
{
    PortalDocument document;
    document.invoice = invoice;
    document.firm = Firms(m_store).firm(caller.firmId).value_or(QJsonObject {});
    // The party stays unset when the invoice names none, or names one that is no longer stored.
    const QString partyId = invoice.value(s("partyId")).toString();
    if (!partyId.isEmpty())
        document.party = m_store.record(caller.firmId, s("parties"), partyId);
    // The function is kept in the document and called later, so it holds its own copy of the firm
    // id. It also uses this object, so the document must not outlive it. A line without an item,
    // or with an item no longer stored, counts as goods.
    document.isService = [this, firmId = caller.firmId](const QString &itemId) {
        if (itemId.isEmpty())
            return false;
        const auto item = m_store.record(firmId, s("items"), itemId);
        return item && item->value(s("type")).toString() == QLatin1String("service");
    };
    return document;
}

// Empty when the invoice can be filed. The info lists all the problems, while generating or
// downloading reports the first and stops.
QStringList IntegrationRoutes::einvoiceProblems(const Caller &caller, const QJsonObject &invoice)
{
    return einvoiceFileProblems(portalDocument(caller, invoice));
}

// Needs the e-invoice state as well, because the transport details are kept there and not on the
// invoice.
QStringList IntegrationRoutes::ewayProblems(const Caller &caller, const QJsonObject &invoice,
                                            const QJsonObject &state)
{
    return ewayFileProblems(portalDocument(caller, invoice), state.value(s("transport")).toObject());
}

// The answer of the e-invoice handlers other than the file downloads. It reads the state from the
// store again, so a change must be stored before this is called.
QJsonObject IntegrationRoutes::einvoiceInfo(const Caller &caller, const QJsonObject &invoice)
{
    const QString id = invoice.value(s("id")).toString();
    const QJsonObject state = stored(caller, kEinvoices, id);
    QJsonObject transport = state.value(s("transport")).toObject();
    // Details not given yet go out as null, so the client finds all seven keys whether or not the
    // transport was ever saved.
    for (const char *key :
         {"mode", "transporterId", "transporterName", "docNo", "docDate", "vehicleNo", "distanceKm"}) {
        if (!transport.contains(s(key)))
            transport.insert(s(key), QJsonValue::Null);
    }
    QJsonObject info {{s("einvoiceStatus"), state.value(s("status")).toString(s("none"))},
                      {s("transport"), transport},
                      {s("einvoiceProblems"), QJsonArray::fromStringList(einvoiceProblems(caller, invoice))},
                      {s("ewayProblems"), QJsonArray::fromStringList(ewayProblems(caller, invoice, state))},
                      {s("portalConnected"), connected(caller, s("einvoice"))}};
    // Unlike the transport details, these are left out when there is no value.
    for (const char *key : {"irn", "ackNo", "ewayBillNo", "ewayValidUpto"}) {
        if (state.contains(s(key)))
            info.insert(s(key), state.value(s(key)));
    }
    return info;
}

// Stores the state and copies its status and numbers onto the invoice, so the document list need
// not read a second collection. Changing the state without going through here would leave the two
// telling different things. `invoice` is a copy, so the caller's own stays as it was loaded.
void IntegrationRoutes::keepEinvoice(const Caller &caller, QJsonObject invoice, const QJsonObject &state)
{
    keep(caller, kEinvoices, state);
    // The document list shows where each document stands.
    invoice.insert(s("einvoiceStatus"), state.value(s("status")).toString(s("none")));
    // A number gone from the state has to leave the invoice too, or a cancelled IRN would go on
    // showing in the list.
    for (const char *key : {"irn", "ewayBillNo"}) {
        if (state.contains(s(key)))
            invoice.insert(s(key), state.value(s(key)));
        else
            invoice.remove(s(key));
    }
    m_store.updateRecord(caller.firmId, s("invoices"), invoice);
}

// The common start of the e-invoice and e-way handlers: refuses salesmen, then loads the invoice
// and its state. Handlers change `state` in the result and hand it to `einvoiceAnswer`; until then
// nothing is stored.
IntegrationRoutes::EinvoiceCall IntegrationRoutes::einvoiceCall(const Request &request, const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
    EinvoiceCall call;
    call.invoice = invoiceOf(caller, request.segments[1]);
    call.id = request.segments[1];
    call.state = stored(caller, kEinvoices, call.id);
    // An invoice without a stored state starts from an empty object, and `keep` finds the record
    // by this id.
    call.state.insert(s("id"), call.id);
    // True only for "generated". After a cancel the status is "cancelled", so a new IRN can be
    // generated or recorded for the same invoice.
    call.hasIrn = call.state.value(s("status")).toString() == QLatin1String("generated");
    call.body = request.bodyObject();
    return call;
}

// Stores first and answers second, because `einvoiceInfo` takes the state from the store and would
// otherwise show the old one.
Reply IntegrationRoutes::einvoiceAnswer(const Caller &caller, const EinvoiceCall &call)
{
    keepEinvoice(caller, call.invoice, call.state);
    return Reply {200, einvoiceInfo(caller, call.invoice)};
}

// For the steps that go through the portal. Recording a number by hand and downloading a file work
// without it.
void IntegrationRoutes::requirePortal(const Caller &caller)
{
    if (!connected(caller, s("einvoice")))
        throwBadRequest(s("Connect the e-invoice portal under Settings → Integrations first."));
}

Reply IntegrationRoutes::einvoiceState(const Request &request, const Caller &caller)
{
    const EinvoiceCall call = einvoiceCall(request, caller);
    return Reply {200, einvoiceInfo(caller, call.invoice)};
}

// Refuses in this order: no portal, an IRN already there, then the first problem of the document.
// The state is changed only after all three have passed.
Reply IntegrationRoutes::generateEinvoice(const Request &request, const Caller &caller)
{
    EinvoiceCall call = einvoiceCall(request, caller);
    requirePortal(caller);
    if (call.hasIrn)
        throwBadRequest(s("This invoice already has an IRN."));
    const QStringList problems = einvoiceProblems(caller, call.invoice);
    if (!problems.isEmpty())
        throwBadRequest(problems.first());
    // The time is part of the seed, so an invoice cancelled and generated again gets another IRN.
    // SHA-256 gives 32 bytes, so 64 hex characters, which is the length limit `recordEinvoice`
    // sets.
    const QByteArray seed = (caller.firmId + call.id + nowText()).toUtf8();
    call.state.insert(s("status"), s("generated"));
    call.state.insert(
        s("irn"), QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex()));
    call.state.insert(s("ackNo"), randomDigits(15));
    call.state.insert(s("ackDate"), nowText());
    return einvoiceAnswer(caller, call);
}

// Takes an IRN the user got elsewhere, so it asks neither for the portal connection nor for a
// document free of problems. An IRN in force has to be cancelled first.
Reply IntegrationRoutes::recordEinvoice(const Request &request, const Caller &caller)
{
    EinvoiceCall call = einvoiceCall(request, caller);
    if (call.hasIrn)
        throwBadRequest(s("This invoice already has an IRN."));
    const QString irn = call.body.value(s("irn")).toString().trimmed();
    if (irn.isEmpty())
        throwBadRequest(s("Enter the IRN."));
    if (irn.size() > 64)
        throwBadRequest(s("An IRN has 64 characters."));
    call.state.insert(s("status"), s("generated"));
    call.state.insert(s("irn"), irn);
    // These two are optional. One not sent is removed from the state, so that no value of an
    // earlier IRN stays beside the new one; one that is sent is cut to 40 characters.
    for (const char *key : {"ackNo", "ackDate"}) {
        const QString value = call.body.value(s(key)).toString().trimmed();
        if (value.isEmpty())
            call.state.remove(s(key));
        else
            call.state.insert(s(key), value.left(40));
    }
    return einvoiceAnswer(caller, call);
}

// Ends the IRN in the state and, through `einvoiceAnswer`, on the invoice. The reason must be sent
// as a text: the number 1 reads as an empty text here and is refused.
Reply IntegrationRoutes::cancelEinvoice(const Request &request, const Caller &caller)
{
    EinvoiceCall call = einvoiceCall(request, caller);
    if (!call.hasIrn)
        throwBadRequest(s("This invoice has no IRN to cancel."));
    const QString reason = call.body.value(s("reason")).toString();
    if (!QStringList {s("1"), s("2"), s("3"), s("4")}.contains(reason))
        throwBadRequest(s("reason must be \"1\" to \"4\"."));
    // Only a cancel said to be made on the portal needs the connection; otherwise the cancel is
    // just noted.
    if (call.body.value(s("onPortal")).toBool())
        requirePortal(caller);
    call.state.insert(s("status"), s("cancelled"));
    // Must come before the removal below, which would leave nothing to copy.
    call.state.insert(s("cancelledIrn"), call.state.value(s("irn")));
    call.state.insert(s("cancelReason"), reason);
    call.state.insert(s("cancelRemark"), call.body.value(s("remark")).toString().left(100));
    call.state.remove(s("irn"));
    call.state.remove(s("ackNo"));
    call.state.remove(s("ackDate"));
    return einvoiceAnswer(caller, call);
}

// Replaces the transport details as a whole: what the request leaves out becomes null and is not
// kept from before. It can be saved before there is an IRN, and `generateEway` reads it from the
// state later.
Reply IntegrationRoutes::saveTransport(const Request &request, const Caller &caller)
{
    EinvoiceCall call = einvoiceCall(request, caller);
    QJsonObject transport;
    const QJsonValue mode = call.body.value(s("mode"));
    // No mode, or null, is allowed and means not decided yet. A value that is not a text reads as
    // empty here and is refused.
    if (!mode.isNull() && !mode.isUndefined()
        && !QStringList {s("road"), s("rail"), s("air"), s("ship")}.contains(mode.toString()))
        throwBadRequest(s("mode must be road, rail, air or ship."));
    for (const char *key : {"mode", "transporterId", "transporterName", "docNo", "docDate", "vehicleNo"}) {
        const QJsonValue value = call.body.value(s(key));
        // Texts are cut to 100 characters without an error, and anything that is not a text
        // becomes null.
        transport.insert(s(key), value.isString() ? QJsonValue(value.toString().left(100)) : QJsonValue());
    }
    const QJsonValue distance = call.body.value(s("distanceKm"));
    // Both ends are allowed. The range applies to numbers only; a distance sent as a text is
    // stored as null.
    if (distance.isDouble() && (distance.toDouble() < 0 || distance.toDouble() > 4000))
        throwBadRequest(s("The distance must be between 0 and 4000 km."));
    // Whole kilometres, rounded down: 152.7 is stored as 152.
    transport.insert(s("distanceKm"),
                     distance.isDouble() ? QJsonValue(qint64(std::floor(distance.toDouble())))
                                         : QJsonValue());
    call.state.insert(s("transport"), transport);
    return einvoiceAnswer(caller, call);
}

// Needs the portal, an IRN in force and transport details without problems, in that order, so
// `saveTransport` normally comes before it.
Reply IntegrationRoutes::generateEway(const Request &request, const Caller &caller)
{
    EinvoiceCall call = einvoiceCall(request, caller);
    requirePortal(caller);
    if (!call.hasIrn)
        throwBadRequest(s("Generate the e-invoice first."));
    const QStringList problems = ewayProblems(caller, call.invoice, call.state);
    if (!problems.isEmpty())
        throwBadRequest(problems.first());
    // A distance that is null or was never saved reads as 0.
    const qint64 km = qint64(call.state.value(s("transport")).toObject().value(s("distanceKm")).toDouble());
    call.state.insert(s("ewayBillNo"), randomDigits(12));
    // One day, and one more for each full 200 km, by whole-number division: 199 km gives 1 day,
    // 200 km gives 2 and 450 km gives 3. The time is local, unlike the UTC times `nowText` writes.
    call.state.insert(s("ewayValidUpto"),
                      QDateTime::currentDateTime().addDays(1 + km / 200).toString(s("yyyy-MM-dd hh:mm:ss")));
    return einvoiceAnswer(caller, call);
}

// Takes a bill number got elsewhere, without asking for the portal or for an IRN.
Reply IntegrationRoutes::recordEway(const Request &request, const Caller &caller)
{
    EinvoiceCall call = einvoiceCall(request, caller);
    const QString number = call.body.value(s("no")).toString().trimmed();
    if (number.isEmpty())
        throwBadRequest(s("Enter the e-way bill number."));
    if (number.size() > 20)
        throwBadRequest(s("An e-way bill number has 12 digits."));
    call.state.insert(s("ewayBillNo"), number);
    // The end of validity belonged to the number just replaced, and the request brings none for
    // the new one.
    call.state.remove(s("ewayValidUpto"));
    return einvoiceAnswer(caller, call);
}

Reply IntegrationRoutes::einvoiceJson(const Request &request, const Caller &caller)
{
    return portalFile(einvoiceCall(request, caller), caller, true);
}

Reply IntegrationRoutes::ewayJson(const Request &request, const Caller &caller)
{
    return portalFile(einvoiceCall(request, caller), caller, false);
}

// Makes either portal file for download. The same problems that stop generating stop the file, but
// the portal need not be connected, so the user can upload it himself.
Reply IntegrationRoutes::portalFile(const EinvoiceCall &call, const Caller &caller, bool einvoiceFile)
{
    const QStringList problems = einvoiceFile ? einvoiceProblems(caller, call.invoice)
                                              : ewayProblems(caller, call.invoice, call.state);
    if (!problems.isEmpty())
        throwBadRequest(problems.first());
    const QString number = call.invoice.value(s("number")).toString();
    const PortalDocument portal = portalDocument(caller, call.invoice);
    // The full name is needed because the parameter `einvoiceFile` hides the function of that name
    // here.
    const QByteArray document = einvoiceFile ? orvane::devserver::einvoiceFile(portal)
                                             : ewayFile(portal, call.state.value(s("transport")).toObject());
    // An invoice numbered INV-7 gives "INV-7-einvoice.json" or "INV-7-eway.json".
    const QString fileName = number + (einvoiceFile ? s("-einvoice.json") : s("-eway.json"));
    Reply reply {200, QJsonValue()};
    // The answer goes out as ready text in `raw`, since passing the document through a QJsonObject
    // would sort its keys.
    reply.raw = orderedObject({{"fileName", jsonOf(fileName)}, {"json", document}});
    return reply;
}

// ---- Payment links ----

Reply IntegrationRoutes::webhookUrl(const Request &, const Caller &caller)
{
    // The address differs from firm to firm only in the firm id at its end.
    requireAdmin(caller);
    return Reply {
        200,
        QJsonObject {
            {s("url"), QString(s("https://hooks.orvane.in/online-payments/webhook/") + caller.firmId)}}};
}

// Gives the invoice's link, making it on the first request. One already made is returned before
// the other checks, so it can still be read after the provider was removed or the invoice was
// paid, and asking twice makes no second link.
Reply IntegrationRoutes::invoiceLink(const Request &request, const Caller &caller)
{
    const QJsonObject invoice = invoiceOf(caller, request.segments[2]);
    for (const QJsonObject &link : m_store.records(caller.firmId, kLinks)) {
        if (link.value(s("invoiceId")).toString() == request.segments[2])
            return Reply {200, link};
    }
    if (!connected(caller, s("razorpay")))
        throwBadRequest(s("Connect online payments under Settings → Integrations first."));
    if (invoice.value(s("type")).toString() != QLatin1String("sale"))
        throwBadRequest(s("Payment links are made for sale invoices."));
    const double balance = invoice.value(s("balance")).toDouble();
    // Less than one rupee counts as paid: 0.99 is refused and 1 passes.
    if (balance < 1)
        throwBadRequest(s("This invoice has nothing left to pay."));
    const QString id = Store::newId();
    const QJsonObject link {{s("id"), id},
                            {s("invoiceId"), request.segments[2]},
                            {s("url"), QString(s("https://pay.orvane.in/l/") + id)},
                            {s("amount"), balance},
                            {s("status"), s("created")}};
    m_store.insertRecord(caller.firmId, kLinks, link);
    return Reply {200, link};
}

QJsonObject IntegrationRoutes::linkOf(const Request &request, const Caller &caller)
{
    auto link = m_store.record(caller.firmId, kLinks, request.segments[2]);
    if (!link)
        throwNotFound();
    invoiceOf(caller, link->value(s("invoiceId")).toString()); // a link of an invoice he may not see is none
    return *link;
}

// Marks the link as paid at the gateway, for test runs. The link is looked up before the mode is
// checked, so an unknown link is answered as not found in either mode.
std::optional<Reply> IntegrationRoutes::testPay(const Request &request, const Caller &caller)
{
    QJsonObject link = linkOf(request, caller);
    if (!m_testRoutes)
        return std::nullopt;
    // Sets only the gateway's side. The status stays as it was until `refreshLink` sees this flag
    // and records the payment.
    link.insert(s("gatewayPaid"), true);
    m_store.updateRecord(caller.firmId, kLinks, link);
    return Reply {200, link};
}

// Turns a payment reported by the gateway into a payment record, once. While nothing is reported,
// it just answers the link as stored.
Reply IntegrationRoutes::refreshLink(const Request &request, const Caller &caller)
{
    QJsonObject link = linkOf(request, caller);
    // The status check keeps a second refresh from recording the same money again.
    if (link.value(s("gatewayPaid")).toBool()
        && link.value(s("status")).toString() != QLatin1String("paid")) {
        // The gateway reports the payment: a Payment-In set against the invoice by the payment rules,
        // which settle the invoice and the party's balance alike. What the invoice no longer owes
        // stays with the party as an advance.
        const QJsonObject invoice = invoiceOf(caller, link.value(s("invoiceId")).toString());
        const double amount = link.value(s("amount")).toDouble();
        // A balance below zero counts as nothing owed, so no negative amount is set against the
        // invoice.
        const double owed = std::max(0.0, invoice.value(s("balance")).toDouble());
        // Built like the request a client would send to create a payment, so that the payment
        // rules check it and settle it as any other.
        Request record;
        record.method = s("POST");
        record.segments = QStringList {s("payments")};
        QJsonObject payment {
            {s("type"), s("in")},
            {s("partyId"), invoice.value(s("partyId"))},
            {s("amount"), amount},
            {s("paymentMode"), s("upi")},
            // The gateway settles into the firm's first bank account; without one the payment rules
            // refuse the payment and say so.
            {s("bankAccountId"),
             [&] {
                 const auto banks = m_store.records(caller.firmId, s("bank-accounts"));
                 return banks.isEmpty() ? QString() : banks.first().value(s("id")).toString();
             }()},
            {s("description"),
             QString(s("Paid online by link for ") + invoice.value(s("number")).toString())}};
        // A link of 1000 on an invoice that now owes 400 gives a payment of 1000 with 400 set
        // against the invoice, and the other 600 stays with the party. With nothing owed, no
        // allocation is sent and all of it is an advance.
        if (owed > 0)
            payment.insert(s("allocations"),
                           QJsonArray {QJsonObject {{s("invoiceId"), invoice.value(s("id"))},
                                                    {s("amount"), std::min(amount, owed)}}});
        record.body = payment;
        // Comes before the link is marked paid: if the payment rules refuse by throwing, the link
        // stays unpaid and a later refresh tries again.
        const auto saved = PaymentRoutes(m_store, m_collections).save(record, caller);
        if (saved)
            link.insert(s("paymentId"), saved->body.toObject().value(s("id")));
        link.insert(s("status"), s("paid"));
        m_store.updateRecord(caller.firmId, kLinks, link);
    }
    return Reply {200, link};
}

// ---- Google listing ----

QJsonObject IntegrationRoutes::googleState(const Caller &caller)
{
    // Empty for a firm that has not connected; the flag "connected" then reads as false.
    return stored(caller, kGoogle, s("state"));
}

// The common start of the Google handlers, for admins only. `needs` says how far the firm must
// have come: nothing, a connected account, or a chosen listing. It returns as soon as that is met,
// so `chosen` is filled only from Connection on, and `profile` and `reviews` only for Listing.
IntegrationRoutes::GoogleCall IntegrationRoutes::googleCall(const Request &request, const Caller &caller,
                                                            GoogleNeeds needs)
{
    requireAdmin(caller);
    GoogleCall call;
    call.state = googleState(caller);
    // Needed by `keep`, since the state of a firm not yet connected is empty and has no id.
    call.state.insert(s("id"), s("state"));
    call.body = request.bodyObject();
    call.firmName = Firms(m_store).firm(caller.firmId).value_or(QJsonObject {}).value(s("name")).toString();
    if (needs == GoogleNeeds::Nothing)
        return call;
    if (!call.state.value(s("connected")).toBool())
        throwBadRequest(s("Google is not connected."));
    call.chosen = call.state.value(s("chosen")).toObject();
    if (needs == GoogleNeeds::Connection)
        return call;
    if (call.chosen.isEmpty())
        throwBadRequest(s("Choose the listing to manage first."));
    call.profile = call.state.value(s("profile")).toObject();
    // A starting profile for a listing without a stored one. It is not written here; it reaches
    // the store when `saveGoogleProfile` saves its changes on top of it.
    if (call.profile.isEmpty())
        call.profile = QJsonObject {{s("title"), call.chosen.value(s("title"))},
                                    {s("description"), s("Wholesale and retail since 1998.")},
                                    {s("website"), QString()},
                                    {s("phone"), s("+91 20 2612 3456")}};
    call.reviews = call.state.value(s("reviews")).toArray();
    // Asks whether the key is there, not whether the list is empty, so a stored empty list stays
    // empty. The starting reviews cover one without a reply, one with a reply, and one with stars
    // but no comment.
    if (!call.state.contains(s("reviews")))
        call.reviews =
            QJsonArray {QJsonObject {{s("id"), s("r1")},
                                     {s("name"), s("Meera K")},
                                     {s("stars"), 5},
                                     {s("comment"), s("Quick service and fair prices.")}},
                        QJsonObject {{s("id"), s("r2")},
                                     {s("name"), s("Arjun P")},
                                     {s("stars"), 3},
                                     {s("comment"), s("Good range, but the billing counter was slow.")},
                                     {s("reply"), s("Thank you, we have added a second counter.")}},
                        QJsonObject {{s("id"), s("r3")}, {s("name"), s("Farah S")}, {s("stars"), 1}}};
    return call;
}

Reply IntegrationRoutes::googleAuthUrl(const Request &request, const Caller &caller)
{
    // Called for its admin check alone; the result is not needed, as signing in comes before there
    // is any connection.
    googleCall(request, caller, GoogleNeeds::Nothing);
    QUrl url(s("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrlQuery query;
    query.addQueryItem(s("client_id"), s("orvane-local"));
    query.addQueryItem(s("response_type"), s("code"));
    query.addQueryItem(s("scope"), s("https://www.googleapis.com/auth/business.manage"));
    query.addQueryItem(s("state"), caller.firmId);
    url.setQuery(query);
    // Fully encoded, so that the address inside the scope survives as a query value.
    return Reply {200, QJsonObject {{s("url"), url.toString(QUrl::FullyEncoded)}}};
}

std::optional<Reply> IntegrationRoutes::googleTestConnect(const Request &request, const Caller &caller)
{
    if (!m_testRoutes) {
        // Not a knob of this service: nothing but what any other path of the listing meets.
        googleCall(request, caller, GoogleNeeds::Listing);
        return std::nullopt;
    }
    // Asks for nothing beforehand, because this is the step that makes the connection.
    GoogleCall call = googleCall(request, caller, GoogleNeeds::Nothing);
    call.state.insert(s("connected"), true);
    call.state.insert(s("email"), call.body.value(s("email")).toString(s("owner@example.com")));
    // The listing was chosen under the earlier connection, so it has to be chosen again before the
    // profile, posts or reviews can be reached.
    call.state.remove(s("chosen"));
    keep(caller, kGoogle, call.state);
    return Reply {200, QJsonObject {}};
}

// Offers two listings named after the firm, both under the same account. The second has no
// address, so a client must cope with one missing.
Reply IntegrationRoutes::googleLocations(const Request &request, const Caller &caller)
{
    const GoogleCall call = googleCall(request, caller, GoogleNeeds::Connection);
    return Reply {200,
                  QJsonArray {QJsonObject {{s("account"), s("accounts/1001")},
                                           {s("location"), s("locations/2001")},
                                           {s("title"), call.firmName},
                                           {s("address"), s("12 MG Road, Pune")}},
                              QJsonObject {{s("account"), s("accounts/1001")},
                                           {s("location"), s("locations/2002")},
                                           {s("title"), QString(call.firmName + s(" (Warehouse)"))}}}};
}

// Only the location is required. The title is kept as sent, and it becomes the title of the
// starting profile and the name shown in the settings list.
Reply IntegrationRoutes::googleChooseLocation(const Request &request, const Caller &caller)
{
    GoogleCall call = googleCall(request, caller, GoogleNeeds::Connection);
    const QString location = requiredText(call.body, s("location"), s("location"));
    call.state.insert(s("chosen"),
                      QJsonObject {{s("account"), call.body.value(s("account"))},
                                   {s("location"), location},
                                   {s("title"), call.body.value(s("title"))}});
    keep(caller, kGoogle, call.state);
    return Reply {200, QJsonObject {}};
}

Reply IntegrationRoutes::googleProfile(const Request &request, const Caller &caller)
{
    return Reply {200, googleCall(request, caller, GoogleNeeds::Listing).profile};
}

// Changes the description and the website only; the title and the phone stay as they were. A
// description that is too long is refused, while a website is cut to 300 characters. One left out
// is stored as empty.
Reply IntegrationRoutes::saveGoogleProfile(const Request &request, const Caller &caller)
{
    GoogleCall call = googleCall(request, caller, GoogleNeeds::Listing);
    const QString description = call.body.value(s("description")).toString();
    if (description.size() > 750)
        throwBadRequest(s("The description can have at most 750 characters."));
    call.profile.insert(s("description"), description);
    call.profile.insert(s("website"), call.body.value(s("website")).toString().left(300));
    // `profile` is a copy taken out of the state, so it has to be put back before the state is
    // stored.
    call.state.insert(s("profile"), call.profile);
    keep(caller, kGoogle, call.state);
    return Reply {200, call.profile};
}

// Adds the post at the end of the list in the state, so the oldest comes first. The length is
// checked after trimming.
Reply IntegrationRoutes::googlePost(const Request &request, const Caller &caller)
{
    GoogleCall call = googleCall(request, caller, GoogleNeeds::Listing);
    const QString summary = call.body.value(s("summary")).toString().trimmed();
    if (summary.isEmpty())
        throwBadRequest(s("Write what you want to post."));
    if (summary.size() > 1500)
        throwBadRequest(s("A post can have at most 1500 characters."));
    QJsonArray posts = call.state.value(s("posts")).toArray();
    posts.append(QJsonObject {{s("summary"), summary},
                              {s("learnMoreUrl"), call.body.value(s("learnMoreUrl"))},
                              {s("postedAt"), nowText()}});
    call.state.insert(s("posts"), posts);
    keep(caller, kGoogle, call.state);
    return Reply {200, QJsonObject {}};
}

Reply IntegrationRoutes::googleReviews(const Request &request, const Caller &caller)
{
    const QJsonArray reviews = googleCall(request, caller, GoogleNeeds::Listing).reviews;
    double sum = 0;
    for (const QJsonValue &r : reviews)
        sum += r.toObject().value(s("stars")).toDouble();
    QJsonObject out {{s("total"), reviews.size()}, {s("reviews"), reviews}};
    // Without reviews there is no "average" in the answer, which also avoids dividing by zero. It
    // is rounded to one decimal: stars of 5, 4 and 4 make 13 / 3 = 4.33, given as 4.3.
    if (!reviews.isEmpty())
        out.insert(s("average"), std::round(sum / reviews.size() * 10) / 10);
    return Reply {200, out};
}

// Sets the reply of one review and replaces any it had. The list is stored as a whole, so the
// first reply also stores the starting reviews, and `googleCall` reads them from the state from
// then on.
Reply IntegrationRoutes::replyToReview(const Request &request, const Caller &caller)
{
    GoogleCall call = googleCall(request, caller, GoogleNeeds::Listing);
    const QString reviewId = requiredText(call.body, s("reviewId"), s("reviewId"));
    const QString comment = requiredText(call.body, s("comment"), s("Reply"));
    if (comment.size() > 4000)
        throwBadRequest(s("A reply can have at most 4000 characters."));
    bool found = false;
    for (qsizetype i = 0; i < call.reviews.size(); ++i) {
        QJsonObject review = call.reviews.at(i).toObject();
        if (review.value(s("id")).toString() == reviewId) {
            review.insert(s("reply"), comment);
            // `toObject` gave a copy, so the changed review has to be put back into the list.
            call.reviews.replace(i, review);
            found = true;
        }
    }
    if (!found)
        throwNotFound();
    call.state.insert(s("reviews"), call.reviews);
    keep(caller, kGoogle, call.state);
    return Reply {200, QJsonObject {}};
}

} // namespace orvane::devserver
