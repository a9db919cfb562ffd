#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane::devserver {

class Store;

// What the service works out for a document and what a document moves. `work` turns the body a client
// sent (lines, rates, discounts, charges, received, split payments, currency) into the stored record: line
// figures by the client's own arithmetic, CGST and SGST within the firm's state or IGST across states,
// charges, TCS, TDS, loyalty, round-off, total, balance and the foreign-currency fields; a body without
// lines comes to nothing but its charges, whatever figures it carries. `post` moves stock (in the
// document's store, with its batches and serial numbers) and the party's balance for the payment kinds,
// undoing what the stored version moved first, so that an edit moves by the difference and a delete (no
// new version) gives everything back.
class DocumentRules
{
public:
    explicit DocumentRules(Store &store);
    // The rules of a company whose firm record is not stored yet (a restore): `firm` stands for it.
    DocumentRules(Store &store, QJsonObject firm);

    void work(const QString &firmId, QJsonObject &record);
    void post(const QString &firmId, const std::optional<QJsonObject> &before,
              const std::optional<QJsonObject> &after);
    // The open balance of a stored document: total less received, TDS, loyalty and linked payments.
    static void settle(QJsonObject &record);
    // Marks the document a new one was converted from.
    void markConverted(const QString &firmId, const QJsonObject &created);
    // The document a deleted one was converted into is open again.
    void reopenSource(const QString &firmId, const QJsonObject &deleted);
    // Refuses (400, one sentence as the editor words it) a document the books cannot take: a line of no
    // quantity, a store the firm does not keep, split parts that are empty or do not add up to the amount
    // received, money in a bank mode without one of the firm's accounts, and more received, deducted and
    // linked than the total. Runs on the stored figures, once they are worked out and settled.
    void check(const QString &firmId, const QJsonObject &record);
    // Refuses (400) a stored document whose total is not what its lines, discounts, charges and rates work
    // out to, beyond the rounding of each line. A document in another currency keeps its charges in rupees
    // only, so its figures cannot be worked out again and are taken as they are.
    // Also refuses one whose CGST, SGST, IGST or cess is not what its lines' own come to (taxHeadGap).
    void checkWorkedOut(const QString &firmId, const QJsonObject &stored);
    // The first tax head ("cgst", "sgst", "igst", "cess") of a stored document that is not what its lines'
    // stored heads come to, beyond a paisa a line; none when each is.
    struct HeadGap
    {
        QString head;
        double kept;
        double lines;
    };
    static std::optional<HeadGap> taxHeadGap(const QJsonObject &stored);
    // With the firm's "blockNegativeStock" on, refuses (400) a sale that takes more of a product from its
    // store than the store holds, naming the store, what it holds and the item. An edit is weighed against
    // what its stored version took from the same store: one that takes no more of an item is never refused.
    void checkStock(const QString &firmId, const std::optional<QJsonObject> &before,
                    const QJsonObject &after);
    // The document's "paymentLabel": the modes of the money it took ("Cash + UPI"), "Credit" when nothing
    // was paid on a credit document, empty for the kinds that take no payment.
    static void label(QJsonObject &record);

private:
    // Refuses redeeming more points than the party holds or more than the bill is worth.
    void checkRedemption(const QString &firmId, const QJsonObject &record, qint64 redeemed, double deducted,
                         double total);
    void move(const QString &firmId, const QJsonObject &document, double sign);

    QJsonObject firmOf(const QString &firmId) const;

    Store &m_store;
    std::optional<QJsonObject> m_firm;
};

} // namespace orvane::devserver
