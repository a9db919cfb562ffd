#pragma once

#include "features/settings/settings_services.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>

namespace orvane {

class SettingsCubit;
class SettingsGroup;
class SettingsView;

// All settings on one page, one group at a time ("/settings?tab=…"). Every group edits the same draft of
// the firm's preferences; moving to another group keeps the page, its draft and its save bar.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    SettingsScreen(const QString &tab, SettingsServices services, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    // Shows the group `tab` names, "general" when it names none.
    void setTab(const QString &tab);
    QString group() const;
    // Leaving the page: runs `then` at once when nothing is unsaved, otherwise only after "Discard changes?"
    // is answered "Discard".
    void leave(std::function<void()> then);

    SettingsCubit &cubit() const { return *m_cubit; }
    SettingsView *view() const { return m_view; }

private:
    BoundHolder<SettingsCubit> m_cubit;
    SettingsGroup *m_group;
    SettingsView *m_view;
};

} // namespace orvane
