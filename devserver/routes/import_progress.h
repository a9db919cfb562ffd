#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace orvane::devserver {

// How far the imports under way have come, by firm: written by the thread doing an import, read by the
// requests that ask how far it is ("/imports/progress") while the import's sender waits for its answer.
class ImportProgress
{
public:
    struct Figures
    {
        qint64 done = 0; // records looked at so far
        qint64 total = 0; // records sent
    };

    void start(const QString &firmId, qint64 total)
    {
        std::lock_guard lock(m_mutex);
        m_firms.insert(firmId, Figures {0, total});
    }
    void advance(const QString &firmId, qint64 done)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_firms.find(firmId); it != m_firms.end())
            it->done = done;
    }
    void end(const QString &firmId)
    {
        std::lock_guard lock(m_mutex);
        m_firms.remove(firmId);
    }
    // None when the firm has no import under way.
    std::optional<Figures> of(const QString &firmId) const
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_firms.constFind(firmId); it != m_firms.constEnd())
            return *it;
        return std::nullopt;
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, Figures> m_firms;
};

} // namespace orvane::devserver
