#pragma once

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>

class QWidget;

namespace orvane {

class AuthBloc;
class AuthRepository;
class Router;

// What moving the session into another company needs: the repository that asks the server, the session
// holder that takes the new user and the router that leaves for the new company's start page.
struct SessionSwitch
{
    AuthRepository *auth = nullptr;
    std::shared_ptr<AuthBloc> session;
    Router *router = nullptr;
};

// Opens another of the user's companies: the server hands out a token for it, the session takes the new
// user and the router goes to "/". On failure the error is shown on `context` while it still exists, and the
// session and token stay as they were. Callers need neither wait for it nor handle its errors.
QCoro::Task<> switchToCompany(QPointer<QWidget> context, SessionSwitch with, QString firmId);

} // namespace orvane
