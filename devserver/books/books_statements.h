#pragma once

#include <QJsonArray>
#include <QString>

#include <functional>
#include <memory>

namespace orvane::devserver {

class Store;

// The statements a month is closed with, worked out as double entry from the stored records: documents
// (sales, purchases and their returns with GST, TCS, TDS and loyalty), payments, expenses, cash and bank
// (with cheques in hand until deposited), fund adjustments, loans, the opening balances of parties, bank
// accounts and stock, the stock in hand at each end of the period at the items' stock value, and journals
// on the firm's own ledger accounts, whose type decides where they appear. Every voucher balances, so the
// Trial Balance's debits equal its credits, and the Balance Sheet balances once the profit of the period
// and of the years before it stand under capital.
//
// Each statement fills the report's rows and summary figures and answers its columns, as the other
// reports of the catalogue do. Accounts of the Balance Sheet are taken as at `to`; income and expenses
// within `from` to `to`, those before `from` come in as profit brought forward.
class BooksStatements
{
public:
    BooksStatements(Store &store, const QString &firmId);
    ~BooksStatements();

    QJsonArray profitAndLoss(const QString &from, const QString &to, QJsonArray &rows, QJsonArray &summary);
    QJsonArray balanceSheet(const QString &from, const QString &to, QJsonArray &rows, QJsonArray &summary);
    QJsonArray trialBalance(const QString &from, const QString &to, QJsonArray &rows, QJsonArray &summary);
    // Every voucher dated within the period, one row per account it moves; the rows written out as JSON.
    QJsonArray dayBook(const QString &from, const QString &to, QByteArray &rows, QJsonArray &summary);
    // Called once a statement has read the running totals, before it reads the records: where a test writes
    // between the two.
    void setAfterTotalsRead(std::function<void()> call) { m_afterTotalsRead = std::move(call); }

    struct BookDocument;

private:
    // Reads the records into the books: `documents` (in the order written) and every other record that
    // moves an account.
    void read(const QList<BookDocument> &documents);
    void readForBalances(const QString &from, const QString &to);
    void readForDays(const QString &from, const QString &to);

    Store &m_store;
    QString m_firmId;
    std::function<void()> m_afterTotalsRead;
    struct Books;
    std::unique_ptr<Books> m_books;
};

} // namespace orvane::devserver
