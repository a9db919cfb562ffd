#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

// The operating system's store for secrets (the access token, the app PIN record, printer choices), as the
// program uses it; platform/keychain_secure_store.h keeps them in the platform's keychain.
// Operations wait for the platform's service; a failure throws std::runtime_error with the platform's text.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // False once the store keeps what it is given only until the program ends (no keychain service).
    virtual bool keepsAcrossRestarts() const { return true; }
};

} // namespace orvane
