/*
 * Turns audit entries into English text for the audit page: a page heading, a title for each entry
 * and the lines below it. Action codes are looked up in a fixed table, while the free-form JSON
 * details are worded by general rules for keys and values. auditDetailsText() and valueWords()
 * call each other, so nested objects are written out to their full depth.
 */
#include "features/platform/action_labels.h"

#include "data/models/tenant.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QLocale>
#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

const QList<QPair<QString, QString>> &actionLabels()
{
    // Built once, on the first call, so the returned reference stays valid afterwards.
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

// The match is exact, including case.
QString actionLabel(const QString &action)
{
    for (const auto &[code, label] : actionLabels()) {
        if (code == action)
            return label;
    }
    return action;
}

QString auditTitle(bool filtered, const QList<AuditEntry> &entries, const QString &knownName)
{
    if (!filtered)
        return u"Audit log"_s;
    // A name recorded in the entries wins over `knownName`, which comes into play only when no
    // entry has one.
    for (const AuditEntry &entry : entries) {
        if (entry.firmName)
            return u"Audit log · "_s + *entry.firmName;
    }
    if (!knownName.trimmed().isEmpty())
        return u"Audit log · "_s + knownName.trimmed();
    return u"Audit log · this business"_s;
}

namespace {

// "ownerEmail" and "owner_email" both read "Owner email".
QString keyWords(const QString &key)
{
    QString words;
    for (int i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c == u'_' || c == u'-' || c == u'.') {
            // A run of separators gives one space, so "owner__email" also reads "Owner email".
            if (!words.endsWith(u' '))
                words += u' ';
        } else if (c.isUpper() && i > 0 && key.at(i - 1).isLower()) {
            words += u' ';
            words += c.toLower();
        } else {
            // Capitalises only the first character of the result. Capitals that do not follow a
            // lowercase letter arrive here unchanged, so "URL" stays "URL".
            words += words.isEmpty() ? c.toUpper() : c;
        }
    }
    return words.trimmed();
}

QString valueWords(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? u"yes"_s : u"no"_s;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number is printed as an integer, because QString::number() on a double keeps six
        // significant digits: 1500000 would read "1.5e+06". The limit also keeps the cast within
        // the range of qint64.
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QStringList parts;
        // Elements are worded by the same rules, so [1, true] reads "1, yes". An empty array gives
        // empty text, not "none".
        for (const QJsonValue &v : value.toArray())
            parts << valueWords(v);
        return parts.join(u", "_s);
    }
    case QJsonValue::Object:
        // {"plan": {"maxUsers": 5}} becomes "Plan: (Max users: 5)".
        return u"("_s + auditDetailsText(value.toObject()) + u")"_s;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return u"none"_s;
}

} // namespace

QString auditDetailsText(const QJsonObject &details)
{
    QStringList parts;
    // QJsonObject iterates in key order, so the parts appear sorted by key, whatever order they
    // were sent in.
    for (auto it = details.begin(); it != details.end(); ++it)
        parts << QString(keyWords(it.key()) + u": "_s + valueWords(it.value()));
    return parts.join(u" · "_s);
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
    // A fixed locale keeps month names and AM/PM in English on every machine, while the time
    // itself is converted to the local zone.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    QStringList lines;
    // Day, short month, full year, 12-hour clock with AM/PM: "5 Mar 2026, 2:07 PM".
    lines << QString(locale.toString(entry.at.toLocalTime(), u"d MMM yyyy, h:mm AP"_s) + u" by "_s
                     + entry.actor);
    if (entry.target)
        lines << QString(u"About: "_s + *entry.target);
    if (!entry.details.isEmpty())
        lines << auditDetailsText(entry.details);
    return lines;
}

} // namespace orvane
