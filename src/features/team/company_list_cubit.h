#pragma once

#include "core/list_cubit.h"
#include "data/models/company.h"
#include "data/models/utilities.h"

#include <QJsonObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace orvane {

class AuthBloc;
class AuthRepository;
class Router;
class UtilitiesRepository;

// What moving the session into another company changes besides the token: the session holder that takes
// the new user and the router that leaves for the new company's start page.
struct SessionSwitch
{
    std::shared_ptr<AuthBloc> session;
    Router *router = nullptr;
};

// The user's companies, with opening another one and restoring a backup as a new company. A failure is
// published as the list's error.
class CompanyListCubit : public ListCubit<Company>
{
public:
    CompanyListCubit(AuthRepository &auth, UtilitiesRepository &utilities, SessionSwitch sessionSwitch);

    // Opens another of the user's companies: the server hands out a token for it, the session takes the
    // new user and the router goes to "/". A switch the server granted completes even when the holder was
    // closed meanwhile (the token has changed); on failure the session and token stay as they were.
    QCoro::Task<> switchTo(QString firmId);
    // Makes a new company of a backup and reloads the list; the session stays where it is. The new
    // company with the links the restore left out, or none when it failed or another change was under way.
    QCoro::Task<std::optional<RestoredCompany>> restore(QJsonObject backup);

private:
    AuthRepository *m_auth;
    UtilitiesRepository *m_utilities;
    SessionSwitch m_switch;
};

} // namespace orvane
