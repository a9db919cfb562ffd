/*
 * Counts bytes against one total and against a share for each account and address, all under one
 * mutex. A Hold asks through grow() or force(), which go through take(), and its release or
 * destruction hands the bytes back through giveBack(). The budget must be owned by a shared_ptr,
 * which each hold shares, so it outlives them.
 */
#include "http/byte_budget.h"

#include <algorithm>

namespace orvane::devserver {

namespace {

// Takes negative bytes to give back. An entry that falls to 0 is removed, so the table does not
// grow with every key ever seen.
void add(QHash<QString, qint64> &shares, const QString &key, qint64 bytes)
{
    if (key.isEmpty())
        return;
    qint64 &share = shares[key];
    share += bytes;
    if (share <= 0)
        shares.remove(key);
}

} // namespace

ByteBudget::ByteBudget(qint64 limit, qint64 perAccount, qint64 perAddress, qint64 keptFree)
    : m_limit(limit)
    , m_perAccount(perAccount)
    , m_perAddress(perAddress)
    , m_keptFree(std::clamp<qint64>(keptFree, 0, limit))
{ }

std::unique_ptr<ByteBudget::Hold> ByteBudget::hold(const QString &account, const QString &address)
{
    return std::make_unique<Hold>(shared_from_this(), account, address);
}

qint64 ByteBudget::used() const
{
    std::lock_guard lock(m_mutex);
    return m_used;
}

ByteBudget::Short ByteBudget::shortOf(const Hold &hold, qint64 bytes) const
{
    const auto over = [bytes](const QHash<QString, qint64> &shares, const QString &key, qint64 limit) {
        // Subtracting from the limit avoids an overflow for a huge request, and still works when
        // force() took a share past its limit.
        return !key.isEmpty() && bytes > limit - shares.value(key);
    };
    if (over(m_byAccount, hold.m_account, m_perAccount))
        return Short::Account;
    if (over(m_byAddress, hold.m_address, m_perAddress))
        return Short::Address;
    // The kept part is for a newcomer: an account and an address that hold nothing but this hold.
    const auto holdsMore = [&hold](const QHash<QString, qint64> &shares, const QString &key) {
        // More than this hold's own bytes means that another hold shares the key.
        return !key.isEmpty() && shares.value(key) > hold.m_bytes;
    };
    const bool newcomer = !holdsMore(m_byAccount, hold.m_account) && !holdsMore(m_byAddress, hold.m_address);
    // With a limit of 100, 70 used and 20 kept free, a newcomer can take 30, anyone else 10.
    if (bytes > m_limit - m_used - (newcomer ? 0 : m_keptFree))
        return Short::Budget;
    return Short::Nothing;
}

ByteBudget::Short ByteBudget::Hold::shortOf(qint64 bytes) const
{
    std::lock_guard lock(m_budget->m_mutex);
    return m_budget->shortOf(*this, bytes);
}

bool ByteBudget::take(const Hold &hold, qint64 bytes, bool always)
{
    std::lock_guard lock(m_mutex);
    // Checked and counted under one lock, so two holds cannot both take the same last bytes.
    if (!always && shortOf(hold, bytes) != Short::Nothing)
        return false;
    m_used += bytes;
    add(m_byAccount, hold.m_account, bytes);
    add(m_byAddress, hold.m_address, bytes);
    return true;
}

void ByteBudget::giveBack(const Hold &hold, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_used -= bytes;
    add(m_byAccount, hold.m_account, -bytes);
    add(m_byAddress, hold.m_address, -bytes);
}

ByteBudget::Hold::Hold(std::shared_ptr<ByteBudget> budget, QString account, QString address)
    : m_budget(std::move(budget))
    , m_account(std::move(account))
    , m_address(std::move(address))
{ }

ByteBudget::Hold::~Hold()
{
    release();
}

bool ByteBudget::Hold::grow(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    if (!m_budget->take(*this, bytes, false))
        return false;
    m_bytes += bytes;
    return true;
}

void ByteBudget::Hold::force(qint64 bytes)
{
    if (bytes <= 0)
        return;
    m_budget->take(*this, bytes, true);
    m_bytes += bytes;
}

void ByteBudget::Hold::release()
{
    if (m_bytes > 0)
        m_budget->giveBack(*this, m_bytes);
    // Zeroed so that a second release, or the destructor after one, gives nothing back twice.
    m_bytes = 0;
}

} // namespace orvane::devserver
