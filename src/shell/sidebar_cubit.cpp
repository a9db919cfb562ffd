#include "shell/sidebar_cubit.h"

#include "core/prefs_store.h"

namespace orvane {

SidebarCubit::SidebarCubit(PrefsStore &prefs, QObject *parent)
    : Cubit(false, parent)
    , m_prefs(&prefs)
{ }

QString SidebarCubit::key()
{
    return QStringLiteral("sidebar_collapsed");
}

void SidebarCubit::load()
{
    // The store answers reads from its in-memory copy; anything but "true" is the default.
    const std::optional<QString> stored = m_prefs->read(key());
    emit(stored && *stored == QLatin1String("true"));
}

QCoro::Task<> SidebarCubit::toggle()
{
    auto self = selfAs<SidebarCubit>();
    const bool next = !state();
    emit(next);
    try {
        co_await m_prefs->write(key(), next ? QStringLiteral("true") : QStringLiteral("false"));
    } catch (...) {
        // The flag is a convenience: a failed write keeps it for this run only.
    }
}

} // namespace orvane

#include "moc_sidebar_cubit.cpp"
