#pragma once

#include "shell/nav_section.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

struct AppUser;
struct FirmSettings;

// The sidebar's sections for `user` (none: nobody) under the firm's `settings`, in order. Only what
// routeAllowedFor lets the user open is listed.
QList<NavSection> navFor(const AppUser *user, const FirmSettings &settings);

// Every section an owner can have (accounting and service reminders on); used to find the section of a
// location when the navigation of a firm starts.
const QList<NavSection> &navSections();

// Whether the sidebar entry with `navPath` belongs to `location`.
bool navActive(const QString &location, const QString &navPath);

// Where the master administrator is sent from `location`, or none to stay.
std::optional<QString> masterRedirect(const QString &location);

} // namespace orvane
