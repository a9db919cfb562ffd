/*
 * Loads one user's keyboard preferences from a key-value store as JSON and turns each change into
 * a new state that is written back. A new user id leads to loadFor, which falls back from the
 * user's document to the device's last one and then to an older true/false setting. The change
 * methods copy the current state, alter one part and pass the result to save. Resets go through a
 * conflict check first, because bringing built-in keys back can collide with keys the user chose.
 */
#include "core/keyboard/keyboard_prefs_cubit.h"

#include "core/id_stream.h"
#include "core/prefs_store.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace orvane {

namespace {

// None maps to the device-wide key, so the same helper serves both steps of the fallback in
// loadFor.
QString legacyKey(const std::optional<QString> &userId)
{
    return userId ? QString(QStringLiteral("enter_navigation_") + *userId)
                  : QStringLiteral("enter_navigation_last");
}

// The older true/false form of the Enter setting; none when absent or unreadable.
std::optional<bool> readFlag(const PrefsStore &store, const QString &key)
{
    const auto text = store.read(key);
    if (!text)
        return std::nullopt;
    const auto trimmed = text->trimmed();
    // Matching is exact after trimming: " true " counts as true, but "TRUE" gives none and lets
    // the caller try its next source.
    if (trimmed == QLatin1String("true"))
        return true;
    if (trimmed == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace

KeyboardPrefsCubit::KeyboardPrefsCubit(PrefsStore &store, IdStream *userIds, QObject *parent)
    : Cubit<KeyboardPrefs>(KeyboardPrefs {}, parent)
    , m_store(store)
{
    // Without a stream nothing triggers a load here, and the defaults stand until loadFor is
    // called. m_userId starts as none, so a first id of none does not load either.
    if (userIds) {
        m_subscription = connect(userIds, &IdStream::changed, this, [this](const std::optional<QString> &id) {
            if (id != m_userId)
                loadFor(id);
        });
    }
}

KeyboardPrefsCubit::~KeyboardPrefsCubit() = default;

QString KeyboardPrefsCubit::userKey(const QString &userId)
{
    return QStringLiteral("keyboard_prefs_") + userId;
}

QString KeyboardPrefsCubit::lastKey()
{
    return QStringLiteral("keyboard_prefs_last");
}

void KeyboardPrefsCubit::onClose()
{
    // Later ids must not reach a closed cubit through the subscription.
    disconnect(m_subscription);
}

void KeyboardPrefsCubit::loadFor(std::optional<QString> userId)
{
    // Recorded before any read, so later saves use this user's key even when loading fails, and
    // the same id from the stream does not load again.
    m_userId = userId;
    if (isClosed())
        return;
    try {
        auto text = m_store.read(userId ? userKey(*userId) : lastKey());
        // A user with no document of their own starts from the one last saved on this device.
        if (!text)
            text = m_store.read(lastKey());
        if (text) {
            QJsonParseError error {};
            const auto doc = QJsonDocument::fromJson(text->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                return; // unreadable: keep what we have
            if (doc.isObject()) {
                emit(KeyboardPrefs::fromJson(doc.object()));
                return;
            }
        }
        // Reached when neither document exists or the JSON is valid but not an object, such as an
        // array. The user's flag wins over the device's, and with neither the answer is true. With
        // user "7", no "enter_navigation_7" and "enter_navigation_last" holding "false", Enter
        // becomes off.
        auto enabled = readFlag(m_store, legacyKey(userId));
        if (!enabled)
            enabled = readFlag(m_store, legacyKey(std::nullopt)).value_or(true);
        KeyboardPrefs prefs;
        prefs.enter = *enabled ? EnterBehavior::contextAware : EnterBehavior::off;
        emit(std::move(prefs));
    } catch (...) {
        // A failed load keeps the previous preferences.
    }
}

QCoro::Task<> KeyboardPrefsCubit::save(KeyboardPrefs next)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    if (isClosed())
        co_return;
    emit(next);
    const auto text = next.toJsonText();
    // Both writes are issued before either is awaited, so successive saves reach the store in order.
    try {
        if (m_userId) {
            auto userWrite = m_store.write(userKey(*m_userId), text);
            auto lastWrite = m_store.write(lastKey(), text);
            co_await std::move(userWrite);
            co_await std::move(lastWrite);
        } else {
            co_await m_store.write(lastKey(), text);
        }
    } catch (...) {
        // The new value stays in memory; a failed write is not the user's concern.
    }
}

// Returns a sentence and leaves both state and store untouched when two commands would share a
// key; otherwise saves and returns none. Only the first conflict is reported.
QCoro::Task<std::optional<QString>> KeyboardPrefsCubit::saveUnlessConflicts(KeyboardPrefs next)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    const auto clashes = next.conflicts();
    if (clashes.isEmpty()) {
        co_await save(std::move(next));
        co_return std::nullopt;
    }
    const auto [first, second] = clashes.first();
    std::optional<KeyCombo> shared;
    for (const auto &combo : next.keysOf(first)) {
        if (next.keysOf(second).contains(combo)) {
            shared = combo;
            break;
        }
    }
    // Names the command whose key the user chose, since that is the one they can change to free
    // the combination.
    const auto holder = next.isCustom(first) ? first : second;
    co_return QString((shared ? shared->parts().join(QStringLiteral(" + ")) : QString())
                      + QStringLiteral(" is now used by \"") + holder.label()
                      + QStringLiteral("\". Change that shortcut first."));
}

QCoro::Task<std::optional<QString>> KeyboardPrefsCubit::assign(AppCommand command, KeyCombo combo)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    if (auto problem = state().problemWith(command, combo))
        co_return problem;
    // Work on a copy: the state changes only when save emits the new value.
    auto custom = state().custom;
    custom[command] = combo;
    co_await save(state().copyWith(std::nullopt, std::nullopt, std::move(custom)));
    co_return std::nullopt;
}

QCoro::Task<> KeyboardPrefsCubit::turnOff(AppCommand command)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    auto custom = state().custom;
    // An entry holding none means turned off. Erasing the entry instead would bring the built-in
    // keys back, which is what reset does.
    custom[command] = std::nullopt;
    co_await save(state().copyWith(std::nullopt, std::nullopt, std::move(custom)));
}

QCoro::Task<std::optional<QString>> KeyboardPrefsCubit::reset(AppCommand command)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    auto custom = state().custom;
    custom.erase(command);
    auto answer =
        co_await saveUnlessConflicts(state().copyWith(std::nullopt, std::nullopt, std::move(custom)));
    co_return answer;
}

QCoro::Task<std::optional<QString>> KeyboardPrefsCubit::resetAll(std::optional<ShortcutSection> section)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    // With no section the empty map drops every custom key. With one, entries of other sections
    // stay and may clash with the built-in keys that return.
    CustomKeys custom;
    if (section) {
        custom = state().custom;
        std::erase_if(custom, [&section](const auto &entry) { return entry.first.section() == *section; });
    }
    auto answer =
        co_await saveUnlessConflicts(state().copyWith(std::nullopt, std::nullopt, std::move(custom)));
    co_return answer;
}

QCoro::Task<> KeyboardPrefsCubit::setMode(KeyboardMode mode)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    co_await save(state().copyWith(mode));
}

QCoro::Task<> KeyboardPrefsCubit::setEnter(EnterBehavior behavior)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    co_await save(state().copyWith(std::nullopt, behavior));
}

QCoro::Task<> KeyboardPrefsCubit::setBarcodeReturnFocus(bool flag)
{
    auto self = selfAs<KeyboardPrefsCubit>();
    co_await save(state().copyWith(std::nullopt, std::nullopt, std::nullopt, flag));
}

QCoro::Task<> KeyboardPrefsCubit::tutorialOffered()
{
    auto self = selfAs<KeyboardPrefsCubit>();
    co_await save(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
}

} // namespace orvane

#include "moc_keyboard_prefs_cubit.cpp"
