#pragma once

#include "features/settings/account_rows.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace orvane {

class AuthBloc;
class FirmRepository;
class LockCubit;
class ThemeCubit;

// What the settings screen works with, handed in by its page.
struct SettingsServices
{
    FirmRepository *firm = nullptr;
    std::shared_ptr<AuthBloc> session; // the signed-in user decides which sections are built
    std::shared_ptr<ThemeCubit> theme; // none: the theme card picks nothing
    std::shared_ptr<LockCubit> lock; // none: no PIN is set
    std::function<void(const QString &)> go; // where links lead, replacing the page
    AccountRows::Actions account;
    // The connector's set-up guide and company list, made for the two Tally cards; none: the cards stay
    // empty.
    std::function<std::pair<QWidget *, QWidget *>()> tallyWidgets;
};

} // namespace orvane
