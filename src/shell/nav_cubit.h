#pragma once

#include "core/state/cubit.h"
#include "shell/nav_section.h"

#include <QSet>
#include <QString>

#include <optional>

namespace orvane {

// Which sidebar sections of one firm are open: section titles, "Reports" and "Reports/<group>".
class NavCubit : public Cubit<QSet<QString>>
{
    Q_OBJECT

public:
    // Opens the section of `sections` holding the first leaf active for `location`.
    NavCubit(const QString &location, const QList<NavSection> &sections, QObject *parent = nullptr);

    void toggle(const QString &key);
    // Opens `keys` once per location: a second call for the same location does nothing.
    void reveal(const QString &location, const QStringList &keys);

private:
    std::optional<QString> m_revealed;
};

} // namespace orvane
