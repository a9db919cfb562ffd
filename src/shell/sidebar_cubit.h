#pragma once

#include "core/state/cubit.h"

#include <QCoroTask>

namespace orvane {

class PrefsStore;

// Whether the wide sidebar is collapsed to its icon rail; kept on the device under "sidebar_collapsed".
class SidebarCubit : public Cubit<bool>
{
    Q_OBJECT

public:
    explicit SidebarCubit(PrefsStore &prefs, QObject *parent = nullptr);

    static QString key();

    void load();
    QCoro::Task<> toggle();

private:
    PrefsStore *m_prefs;
};

} // namespace orvane
