#pragma once

#include <QString>

class QWidget;

namespace orvane {

class AppContext;
class Router;

// Opens another of the user's companies: the server hands out a token for it, the session takes the user it
// answers for that company and the router goes to "/". A failure is shown over `context` while it is still
// up and changes nothing. Returns at once; callers neither wait for it nor handle its errors.
void switchToCompany(AppContext &app, Router &router, QWidget *context, const QString &firmId);

} // namespace orvane
