/*
 * Counts bytes against a shared limit without a lock. A Hold takes its share through grow and
 * returns all of it in release, which its destructor also calls.
 */
#include "byte_budget.h"

namespace orvane::devserver {

ByteBudget::ByteBudget(qint64 limit)
    : m_limit(limit)
{ }

std::unique_ptr<ByteBudget::Hold> ByteBudget::hold()
{
    return std::make_unique<Hold>(shared_from_this());
}

bool ByteBudget::take(qint64 bytes)
{
    qint64 used = m_used.load();
    do {
        // Subtracting keeps a huge `bytes` from overflowing a sum. A failed exchange reloads
        // `used`, so the limit is checked again.
        if (bytes > m_limit - used)
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return true;
}

void ByteBudget::giveBack(qint64 bytes)
{
    m_used.fetch_sub(bytes);
}

ByteBudget::Hold::Hold(std::shared_ptr<ByteBudget> budget)
    : m_budget(std::move(budget))
{ }

ByteBudget::Hold::~Hold()
{
    release();
}

bool ByteBudget::Hold::grow(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    if (!m_budget->take(bytes))
        return false;
    m_bytes += bytes;
    return true;
}

void ByteBudget::Hold::release()
{
    m_budget->giveBack(m_bytes);
    // Zeroed so that a second release gives back nothing.
    m_bytes = 0;
}

} // namespace orvane::devserver
