#include "http/long_work.h"

#include "store/store.h"

#include <QtDebug>

namespace orvane::devserver {

namespace {

// A part of long work, committed in one transaction, ends after this long or this many rows changed, or
// once a write waits and it has run for the least time: short enough that its commit is quick and a write
// waits little, long enough that commits and changes of hands are few. A write that waits ends the part
// early, so the longer bounds only matter while nobody else writes: every commit writes the pages the
// indexes share again, and an import of 100,000 parties took a third longer in parts of 100 ms.
// (The rows are ServiceLimits::longWorkPartRows.)
constexpr qint64 kLongWorkPartMs = 300;
constexpr qint64 kLongWorkLeastPartMs = 20;

} // namespace

LongWork::LongWork(Store &store, const ServiceLimits &limits, WriteTurns *turns, const QAtomicInt *stopping,
                   const QAtomicInt *callerGone)
    : m_store(store)
    , m_limits(limits)
    , m_turns(turns)
    , m_stopping(stopping)
    , m_callerGone(callerGone)
{ }

LongWork::~LongWork()
{
    giveTurn();
}

void LongWork::takeTurn()
{
    if (m_turns && !m_holdsTurn)
        m_turns->takeForLongWork();
    m_holdsTurn = true;
}

void LongWork::giveTurn()
{
    if (m_turns && m_holdsTurn)
        m_turns->give();
    m_holdsTurn = false;
}

void LongWork::begin()
{
    takeTurn();
    m_store.begin();
}

bool LongWork::partDone() const
{
    const qint64 elapsed = m_part.elapsed();
    return elapsed >= kLongWorkPartMs || m_store.changes() - m_changedBefore >= m_limits.longWorkPartRows
        || (elapsed >= kLongWorkLeastPartMs && m_turns && m_turns->requestWaiting());
}

void LongWork::beginPart()
{
    takeTurn();
    m_store.begin();
    m_part.restart();
    m_changedBefore = m_store.changes();
}

std::optional<Reply> LongWork::run(Steps steps)
{
    m_steps = std::move(steps);
    std::optional<Reply> reply;
    m_part.start();
    m_changedBefore = m_store.changes();
    while (!(reply = m_steps.next())) {
        if (m_callerGone && m_callerGone->loadRelaxed())
            throw HttpError(400, QStringLiteral("The request was given up by its sender."),
                            QStringLiteral("cancelled"));
        if (m_stopping && m_stopping->loadRelaxed()) {
            // The service stops: what the work committed so far goes on the next start.
            m_store.rollback();
            return std::nullopt;
        }
        if (!partDone())
            continue;
        // The part is committed, and a write waiting has its turn before the next part.
        const qint64 changed = m_store.changes() - m_changedBefore;
        m_store.commit();
        m_partCommitted = m_partCommitted || changed > 0;
        giveTurn();
        if (changed > 0 && m_limits.longWorkPartDone)
            m_limits.longWorkPartDone();
        beginPart();
    }
    return reply;
}

void LongWork::commit()
{
    m_store.commit();
}

Reply LongWork::takeBack(Reply reply)
{
    // What its committed parts stored goes again, a part at a time when the work takes it away a share at a
    // time.
    [this] {
        m_store.rollback();
        if (!m_partCommitted || !(m_steps.undo || m_steps.undoShare))
            return;
        try {
            if (m_steps.undoShare) {
                takeAway(m_steps.undoShare);
                return;
            }
            beginPart();
            m_steps.undo();
            m_store.commit();
        } catch (const std::exception &error) {
            // Taken away on the next start instead.
            m_store.rollback();
            qWarning().noquote() << "Long work not taken back:" << QString::fromLocal8Bit(error.what());
        }
    }();
    // What the taking back left in place, when it left any.
    const QJsonArray kept = m_steps.kept ? m_steps.kept() : QJsonArray();
    if (!kept.isEmpty()) {
        QJsonObject body = reply.body.toObject();
        body.insert(QStringLiteral("kept"), kept);
        reply.body = body;
    }
    return reply;
}

bool LongWork::takeAway(const std::function<bool()> &share)
{
    beginPart();
    try {
        while (!share()) {
            if (m_stopping && m_stopping->loadRelaxed()) {
                // The rest goes on the next start.
                m_store.rollback();
                return false;
            }
            if (!partDone())
                continue;
            m_store.commit();
            giveTurn();
            if (m_limits.longWorkPartDone)
                m_limits.longWorkPartDone();
            if (m_limits.longWorkTakenBackPart)
                m_limits.longWorkTakenBackPart();
            beginPart();
        }
        m_store.commit();
    } catch (...) {
        m_store.rollback();
        throw;
    }
    return true;
}

} // namespace orvane::devserver
