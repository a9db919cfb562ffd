#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>

namespace orvane::devserver {

// A number of bytes shared by every connection of the service (the request bodies held in memory, say), of
// which one account and one client address may take a share at most, so that neither can take it all from
// the others; a part of it may be kept for an account and an address that hold none of it yet. A share is
// taken through a hold, which gives it back when it goes; holds may go on any thread.
class ByteBudget : public std::enable_shared_from_this<ByteBudget>
{
public:
    // What a hold could not grow for.
    enum class Short { Nothing, Budget, Account, Address };

    // What one request holds of a budget.
    class Hold
    {
    public:
        Hold(std::shared_ptr<ByteBudget> budget, QString account, QString address);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

        // Takes `bytes` more; false, taking nothing, when the budget, the account's share or the address's
        // share has not that much left.
        bool grow(qint64 bytes);
        // What has too little left for `bytes` more; Nothing when grow() would take them.
        Short shortOf(qint64 bytes) const;
        // Takes `bytes` more whatever is left: for what is too small to be refused.
        void force(qint64 bytes);
        // Gives back all it holds.
        void release();
        qint64 bytes() const { return m_bytes; }
        const QString &account() const { return m_account; }
        const QString &address() const { return m_address; }

    private:
        friend class ByteBudget;

        std::shared_ptr<ByteBudget> m_budget;
        QString m_account;
        QString m_address;
        qint64 m_bytes = 0;
    };

    // `perAccount` and `perAddress`: what one account and one client address may hold at most; `keptFree`:
    // what only a hold whose account and address hold nothing else may take.
    ByteBudget(qint64 limit, qint64 perAccount, qint64 perAddress, qint64 keptFree = 0);

    // A hold of nothing yet on this budget, for a request of `account` (empty: of no account) from `address`.
    std::unique_ptr<Hold> hold(const QString &account = {}, const QString &address = {});
    qint64 used() const;
    qint64 limit() const { return m_limit; }

private:
    Short shortOf(const Hold &hold, qint64 bytes) const; // with the mutex held
    bool take(const Hold &hold, qint64 bytes, bool always);
    void giveBack(const Hold &hold, qint64 bytes);

    const qint64 m_limit;
    const qint64 m_perAccount;
    const qint64 m_perAddress;
    const qint64 m_keptFree;
    mutable std::mutex m_mutex;
    qint64 m_used = 0;
    QHash<QString, qint64> m_byAccount;
    QHash<QString, qint64> m_byAddress;
};

} // namespace orvane::devserver
