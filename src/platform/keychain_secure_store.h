#pragma once

#include "core/secure_store.h"

#include <QHash>
#include <QList>
#include <QObject>

namespace QKeychain {
class Job;
}

namespace orvane {

// The secure store over the platform's keychain (Windows Credential Manager, the Secret Service on Linux).
// When the platform has no keychain service, secrets are kept in memory for this session only (never in a
// file) and `fallbackStarted` is emitted once, with a sentence to show.
class KeychainSecureStore : public QObject, public SecureStore
{
    Q_OBJECT

public:
    explicit KeychainSecureStore(QString service, QObject *parent = nullptr);
    // Calls still waiting on the keychain end at once with an error: a keychain that never answers (a
    // session bus that hangs) must not keep their callers suspended past the store.
    ~KeychainSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    bool usingFallback() const { return m_fallback; }
    bool keepsAcrossRestarts() const override { return !m_fallback; }
    static QString fallbackNotice();

Q_SIGNALS:
    void fallbackStarted(const QString &notice);

private:
    struct Wait;
    class WaitFor;

    void startFallback(const QString &reason);
    bool noService(int error) const;
    // Starts `job` (set up, not yet started), awaits it and sorts its error: true when the keychain
    // answered (a missing entry counts as an answer when `missingAnswers`), false once the store has fallen
    // back to memory; throws on a real failure. When `text` is given, it receives the entry read, if any.
    QCoro::Task<bool> finish(QKeychain::Job *job, bool missingAnswers,
                             std::optional<QString> *text = nullptr);

    QString m_service;
    bool m_fallback = false;
    bool m_reached = false; // the keychain service answered at least once
    QHash<QString, QString> m_memory;
    QList<Wait *> m_waits; // jobs started and not yet answered, oldest first
};

} // namespace orvane
