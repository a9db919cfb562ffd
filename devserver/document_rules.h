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
// lines comes to nothing but its charges, whatever figures it carries. `post` moves stock
// and the party's balance for the payment kinds, undoing what the stored version moved first, so that an
// edit moves by the difference and a delete (no new version) gives everything back.
class DocumentRules
{
public:
    explicit DocumentRules(Store &store);

    void work(const QString &firmId, QJsonObject &record);
    void post(const QString &firmId, const std::optional<QJsonObject> &before,
              const std::optional<QJsonObject> &after);
    // The open balance of a stored document: total less received, TDS, loyalty and linked payments.
    static void settle(QJsonObject &record);
    // Marks the document a new one was converted from.
    void markConverted(const QString &firmId, const QJsonObject &created);

private:
    // Refuses redeeming more points than the party holds or more than the bill is worth.
    void checkRedemption(const QString &firmId, const QJsonObject &record, qint64 redeemed, double deducted,
                         double total);
    void move(const QString &firmId, const QJsonObject &document, double sign);

    Store &m_store;
};

} // namespace orvane::devserver
