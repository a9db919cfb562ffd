#include "core/token_store.h"

#include "core/api_exception.h"
#include "core/secure_store.h"

#include <exception>

namespace orvane {

TokenStore::TokenStore(SecureStore &store)
    : m_store(&store)
{ }

QString TokenStore::key()
{
    return QStringLiteral("access_token");
}

QCoro::Task<std::optional<QString>> TokenStore::read()
{
    // Every request reads the token: a store that cannot answer (a locked or absent keyring) fails the
    // request with a sentence the user can act on, not with the platform's error.
    std::optional<QString> token;
    bool unreadable = false;
    try {
        token = co_await m_store->read(key());
    } catch (const std::exception &) {
        unreadable = true;
    }
    if (unreadable)
        throw ApiException(unreadableMessage());
    co_return token;
}

QString TokenStore::unreadableMessage()
{
    return QStringLiteral("The sign-in could not be read from this device's secure store. Unlock it or "
                          "sign in again, then try again.");
}

QCoro::Task<> TokenStore::write(QString token)
{
    co_await m_store->write(key(), std::move(token));
}

QCoro::Task<> TokenStore::clear()
{
    co_await m_store->remove(key());
}

} // namespace orvane
