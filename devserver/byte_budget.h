#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace orvane::devserver {

// A number of bytes shared by every connection of the service (the request bodies held in memory, say). A
// share is taken through a hold, which gives it back when it goes; holds may go on any thread.
class ByteBudget : public std::enable_shared_from_this<ByteBudget>
{
public:
    // What one request holds of a budget.
    class Hold
    {
    public:
        explicit Hold(std::shared_ptr<ByteBudget> budget);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

        // Takes `bytes` more; false, taking nothing, when the budget has not that much left.
        bool grow(qint64 bytes);
        // Gives back all it holds.
        void release();
        qint64 bytes() const { return m_bytes; }

    private:
        std::shared_ptr<ByteBudget> m_budget;
        qint64 m_bytes = 0;
    };

    explicit ByteBudget(qint64 limit);

    // A hold of nothing yet on this budget.
    std::unique_ptr<Hold> hold();
    qint64 used() const { return m_used.load(); }
    qint64 limit() const { return m_limit; }

private:
    bool take(qint64 bytes);
    void giveBack(qint64 bytes);

    const qint64 m_limit;
    std::atomic<qint64> m_used {0};
};

} // namespace orvane::devserver
