/*
 * Holds the accent colour as its state and keeps it in step with the signed-in user. A user change
 * leads to loadFor, which reads the stored accent, while choose shows a colour first and stores it
 * afterwards; both go through apply. The constructor only starts from the default accent, and
 * loads nothing itself.
 */
#include "shared/design/theme_cubit.h"

#include "core/id_stream.h"
#include "core/prefs_store.h"
#include "shared/design/app_colors.h"

namespace orvane {

namespace {
const QString kLastKey = QStringLiteral("theme_accent_last");
}

ThemeCubit::ThemeCubit(PrefsStore &prefs, IdStream *userIds, QObject *parent)
    : Cubit(AppColors::defaultAccent(), parent)
    , m_prefs(prefs)
{
    if (userIds) {
        m_userIds =
            QObject::connect(userIds, &IdStream::changed, this, [this](const std::optional<QString> &id) {
                if (isClosed() || id == m_user)
                    return;
                loadFor(id);
            });
    }
}

QString ThemeCubit::keyFor(const std::optional<QString> &userId)
{
    return userId ? QString(QStringLiteral("theme_accent_") + *userId) : kLastKey;
}

// AppColors is changed before the emit, so listeners that build a theme from it already find the
// new accent.
void ThemeCubit::apply(const QColor &color)
{
    AppColors::applyAccent(color);
    emit(color);
}

QCoro::Task<> ThemeCubit::loadFor(std::optional<QString> userId)
{
    auto self = selfAs<ThemeCubit>();
    m_user = userId;
    std::optional<QString> stored;
    try {
        stored = m_prefs.read(keyFor(userId));
        if (!stored)
            stored = m_prefs.read(kLastKey);
    } catch (...) {
        co_return; // a store that cannot be read leaves the accent as it is
    }
    if (isClosed())
        co_return;
    // The last chosen accent stands in only for a missing entry. A stored text that does not parse
    // gives the default accent.
    const auto parsed = stored ? parseAccent(*stored) : std::nullopt;
    apply(parsed.value_or(AppColors::defaultAccent()));
}

QCoro::Task<> ThemeCubit::choose(QColor color)
{
    auto self = selfAs<ThemeCubit>();
    if (!isClosed())
        apply(color);
    const QString hex = accentHex(color);
    // Worked out before the first co_await: if the user changes during the write, the colour still
    // goes to the one who chose it.
    const QString userKey = keyFor(m_user);
    try {
        co_await m_prefs.write(userKey, hex);
        co_await m_prefs.write(kLastKey, hex);
    } catch (...) {
        // The colour is already shown; a failed write only means it is not remembered.
    }
}

QCoro::Task<> ThemeCubit::reset()
{
    return choose(AppColors::defaultAccent());
}

void ThemeCubit::onClose()
{
    QObject::disconnect(m_userIds);
}

} // namespace orvane
