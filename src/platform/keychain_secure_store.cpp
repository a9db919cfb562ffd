#include "platform/keychain_secure_store.h"

#include <QDebug>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <coroutine>
#include <stdexcept>
#include <utility>

namespace orvane {

// One job's wait: what the job answered, and the caller to resume once it has (or once the store closes).
struct KeychainSecureStore::Wait
{
    QPointer<KeychainSecureStore> store;
    QMetaObject::Connection answer;
    std::coroutine_handle<> caller;
    bool closed = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    std::optional<QString> text;

    ~Wait()
    {
        QObject::disconnect(answer);
        if (store)
            store->m_waits.removeOne(this);
    }
};

class KeychainSecureStore::WaitFor
{
public:
    explicit WaitFor(Wait &wait)
        : m_wait(wait)
    { }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) noexcept { m_wait.caller = caller; }
    void await_resume() const { }

private:
    Wait &m_wait;
};

KeychainSecureStore::KeychainSecureStore(QString service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{ }

KeychainSecureStore::~KeychainSecureStore()
{
    const QList<Wait *> waits = std::exchange(m_waits, {});
    for (Wait *wait : waits) {
        wait->store = nullptr;
        wait->closed = true;
        if (wait->caller)
            wait->caller.resume();
    }
}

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
    // deletes itself once finished. Its answer is copied out as it comes, and the caller resumed on a
    // later turn, never inside the keychain's own signal.
    Wait wait;
    wait.store = this;
    wait.answer = connect(job, &QKeychain::Job::finished, this, [this, w = &wait](QKeychain::Job *done) {
        w->error = done->error();
        w->errorString = done->errorString();
        if (const auto *reader = qobject_cast<const QKeychain::ReadPasswordJob *>(done))
            w->text = reader->textData();
        QMetaObject::invokeMethod(
            this,
            [this, w] {
                if (m_waits.removeOne(w) && w->caller)
                    w->caller.resume();
            },
            Qt::QueuedConnection);
    });
    m_waits.append(&wait);
    job->setInsecureFallback(false);
    job->start();
    co_await WaitFor(wait);
    if (wait.closed)
        throw std::runtime_error("The secure store was closed.");
    const QKeychain::Error error = wait.error;
    if (error == QKeychain::NoError || (missingAnswers && error == QKeychain::EntryNotFound)) {
        m_reached = true;
        if (text)
            *text = error == QKeychain::NoError ? wait.text : std::nullopt;
        co_return true;
    }
    if (!noService(error))
        throw std::runtime_error(wait.errorString.toStdString());
    startFallback(wait.errorString);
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

#include "moc_keychain_secure_store.cpp"
