#pragma once

#include "core/state/cubit.h"

#include <QSet>
#include <QString>

#include <optional>

namespace orvane {

// Which sidebar sections of one firm are open: section titles, "Reports" and "Reports/<group>".
class NavCubit : public Cubit<QSet<QString>>
{
    Q_OBJECT

public:
    // Opens the section holding the first leaf active for `location`.
    explicit NavCubit(const QString &location, QObject *parent = nullptr);

    void toggle(const QString &key);
    // Opens `keys` once per location: a second call for the same location does nothing.
    void reveal(const QString &location, const QStringList &keys);

private:
    std::optional<QString> m_revealed;
};

} // namespace orvane
