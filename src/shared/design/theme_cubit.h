#pragma once

#include "core/state/cubit.h"

#include <QColor>
#include <QMetaObject>

#include <QCoroTask>

#include <optional>

namespace orvane {

class IdStream;
class PrefsStore;

// The accent colour each user picks for themselves on this device. Kept under "theme_accent_" + user id and
// under "theme_accent_last" (the last accent chosen by anyone, also used while nobody is signed in).
class ThemeCubit : public Cubit<QColor>
{
public:
    ThemeCubit(PrefsStore &prefs, IdStream *userIds, QObject *parent = nullptr);

    // Loads and applies the accent stored for the user (none: nobody signed in).
    QCoro::Task<> loadFor(std::optional<QString> userId);
    // Applies the colour at once, then stores it under the user's key and under "theme_accent_last".
    QCoro::Task<> choose(QColor color);
    QCoro::Task<> reset();

    const std::optional<QString> &currentUser() const { return m_user; }

    static QString keyFor(const std::optional<QString> &userId);

protected:
    void onClose() override;

private:
    void apply(const QColor &color);

    PrefsStore &m_prefs;
    std::optional<QString> m_user;
    QMetaObject::Connection m_userIds;
};

} // namespace orvane
