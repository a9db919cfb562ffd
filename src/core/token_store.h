#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class SecureStore;

// The access token, kept in the secure store under "access_token".
class TokenStore
{
public:
    explicit TokenStore(SecureStore &store);

    // The token, or none when none is stored; a store that cannot be read raises an ApiException with
    // unreadableMessage().
    QCoro::Task<std::optional<QString>> read();
    QCoro::Task<> write(QString token);
    QCoro::Task<> clear();

    static QString key();
    static QString unreadableMessage();

private:
    SecureStore *m_store;
};

} // namespace orvane
