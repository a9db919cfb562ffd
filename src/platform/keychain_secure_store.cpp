#include "platform/keychain_secure_store.h"

#include <QDebug>
#include <QPointer>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace orvane {

KeychainSecureStore::KeychainSecureStore(QString service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{ }

QString KeychainSecureStore::fallbackNotice()
{
    return QStringLiteral("Sign-in is not remembered on this computer: no secure credential store");
}

bool KeychainSecureStore::noService(int error) const
{
    if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented)
        return true;
    // On Linux a missing session bus or Secret Service shows as "other error"; once the keychain has
    // answered in this session, such an error is a real failure instead.
    return error == QKeychain::OtherError && !m_reached;
}

void KeychainSecureStore::startFallback(const QString &reason)
{
    if (m_fallback)
        return;
    m_fallback = true;
    qWarning().noquote() << QString(QStringLiteral("No keychain service (") + reason
                                    + QStringLiteral("); secrets are kept in memory for this session."));
    Q_EMIT fallbackStarted(fallbackNotice());
}

QCoro::Task<bool> KeychainSecureStore::finish(QKeychain::Job *job, bool missingAnswers,
                                              std::optional<QString> *text)
{
    // The job is not our child: the keychain may still call it back after this store is gone, and it
    // deletes itself once finished.
    QPointer<KeychainSecureStore> self(this);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (!self)
        throw std::runtime_error("The secure store was closed.");
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError || (missingAnswers && error == QKeychain::EntryNotFound)) {
        m_reached = true;
        if (text) {
            const auto *reader = qobject_cast<const QKeychain::ReadPasswordJob *>(job);
            if (error == QKeychain::NoError && reader)
                *text = reader->textData();
            else
                *text = std::nullopt;
        }
        co_return true;
    }
    if (!noService(error))
        throw std::runtime_error(job->errorString().toStdString());
    startFallback(job->errorString());
    co_return false;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    if (!m_fallback) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        std::optional<QString> text;
        if (co_await finish(job, true, &text))
            co_return text;
    }
    const auto it = m_memory.constFind(key);
    if (it == m_memory.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    if (!m_fallback) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        if (co_await finish(job, false))
            co_return;
    }
    m_memory.insert(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    if (!m_fallback) {
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        if (co_await finish(job, true))
            co_return;
    }
    m_memory.remove(key);
}

} // namespace orvane
