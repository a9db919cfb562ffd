#pragma once

#include "shell/nav_section.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

class PageRegistry;
struct AppUser;
struct FirmSettings;
struct ReportDef;

// The sidebar's sections for `user` (none: nobody) under the firm's `settings`, in order, from the sidebar
// entries of the registered pages. Only what the pages' access lets the user open is listed; the master
// administrator sees the master's pages and nothing else.
QList<NavSection> navFor(const PageRegistry &pages, const AppUser *user, const FirmSettings &settings);

// The same, with the server's report catalogue grouped into the "Reports" section: one group per report
// group (in the order groups first appear), each report leading to "/reports/" and its id. With no reports
// "Reports" stays a link to its resting page.
QList<NavSection> navFor(const PageRegistry &pages, const AppUser *user, const FirmSettings &settings,
                         const QList<ReportDef> &reports);

// Every section an owner can have (accounting and service reminders on); used to find the section of a
// location when the navigation of a firm starts.
QList<NavSection> navSections(const PageRegistry &pages);

// Whether the sidebar entry with `navPath` belongs to `location`.
bool navActive(const QString &location, const QString &navPath);

// Where the master administrator is sent from `location` (the first of the master's pages in the sidebar),
// or none to stay: on the master's pages and those open to the master as well.
std::optional<QString> masterRedirect(const PageRegistry &pages, const QString &location);

} // namespace orvane
