#include "core/token_store.h"

#include "platform/secure_store.h"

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
    auto token = co_await m_store->read(key());
    co_return token;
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
