#pragma once

// The service's logins and the state of their access tokens.

#include "store/store.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane::devserver {

struct UserRow
{
    QString id;
    QString email;
    QString fullName;
    QString password; // the PBKDF2 digest, never the password
    bool master = false;
    bool disabled = false;
    QString lastFirmId;
};

class Logins : public StoreJob
{
public:
    using StoreJob::StoreJob;

    // Makes the tables of the tokens' state when the database lacks them.
    void createSchema();

    std::optional<UserRow> userById(const QString &id);
    std::optional<UserRow> userByEmail(const QString &email);
    UserRow createUser(const QString &email, const QString &fullName, const QString &passwordDigest,
                       bool master);
    void setPassword(const QString &userId, const QString &passwordDigest);
    void setDisabled(const QString &userId, bool disabled);
    void setLastFirm(const QString &userId, const QString &firmId);
    QList<UserRow> masters();

    // Access tokens of a login: a token counts while it carries the login's current generation, or is the
    // one token kept through the last change that ended the others.
    struct TokenState
    {
        qint64 generation = 0;
        QString keptToken; // the "jti" of that token; empty when none is kept
    };
    TokenState tokenState(const QString &userId);
    // What a request's sign-in is checked against, read at once: the login, its tokens' state and its role in
    // `firmId` (none when it is no member there, or `firmId` is empty). None when there is no such login.
    struct SignInState
    {
        UserRow user; // without the password digest
        TokenState tokens;
        std::optional<QString> role;
    };
    std::optional<SignInState> signInState(const QString &userId, const QString &firmId);
    // Ends every token of the login but `keep` (a "jti", or empty to end them all).
    void endTokens(const QString &userId, const QString &keep = {});

private:
    static UserRow readUser(const QSqlQuery &query);
};

} // namespace orvane::devserver
