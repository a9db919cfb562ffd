#include "features/platform/action_labels.h"

#include "data/models/tenant.h"

#include <QJsonDocument>
#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvane {

const QList<QPair<QString, QString>> &actionLabels()
{
    static const QList<QPair<QString, QString>> labels = {
        {u"master.login"_s, u"Master admin signed in"_s},
        {u"master.created"_s, u"Master admin account created"_s},
        {u"master.updated"_s, u"Master admin account changed"_s},
        {u"master.password_changed"_s, u"Master admin password changed"_s},
        {u"tenant.created"_s, u"Business signed up"_s},
        {u"tenant.owner_changed"_s, u"Owner changed"_s},
        {u"user.password_reset"_s, u"Password reset"_s},
        {u"user.disabled"_s, u"Login disabled"_s},
        {u"user.enabled"_s, u"Login enabled"_s},
    };
    return labels;
}

QString actionLabel(const QString &action)
{
    for (const auto &[code, label] : actionLabels()) {
        if (code == action)
            return label;
    }
    return action;
}

QString auditTitle(bool filtered, const QList<AuditEntry> &entries)
{
    if (!filtered)
        return u"Audit log"_s;
    for (const AuditEntry &entry : entries) {
        if (entry.firmName)
            return u"Audit log · "_s + *entry.firmName;
    }
    return u"Audit log · this business"_s;
}

QString auditEntryTitle(const AuditEntry &entry)
{
    QString title = actionLabel(entry.action);
    if (entry.firmName)
        title += u" · "_s + *entry.firmName;
    return title;
}

QStringList auditEntryLines(const AuditEntry &entry)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    QStringList lines;
    // Day, short month, full year, 12-hour clock with AM/PM: "5 Mar 2026, 2:07 PM".
    lines << QString(locale.toString(entry.at.toLocalTime(), u"d MMM yyyy, h:mm AP"_s) + u" by "_s
                     + entry.actor);
    if (entry.target)
        lines << QString(u"About: "_s + *entry.target);
    if (!entry.details.isEmpty())
        lines << QString::fromUtf8(QJsonDocument(entry.details).toJson(QJsonDocument::Compact));
    return lines;
}

} // namespace orvane
