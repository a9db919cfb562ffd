#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace orvane {

struct AuditEntry;

// The labels of the audit log's action codes, in table order.
const QList<QPair<QString, QString>> &actionLabels();

// The label of an action code; a code not in the table is shown as it is.
QString actionLabel(const QString &action);

// The audit log's heading: "Audit log", or, filtered by a business, "Audit log · " and the business name
// of the first entry that carries one, else `knownName` ("this business" when there is neither).
QString auditTitle(bool filtered, const QList<AuditEntry> &entries, const QString &knownName = QString());

// An entry's title: its action's label, then " · " and the business name when there is one.
QString auditEntryTitle(const AuditEntry &entry);

// The lines under an entry's title: when and by whom; "About: " and the target; the details in words. The
// last two only when present.
QStringList auditEntryLines(const AuditEntry &entry);

// The details of an entry as one line a person reads: "Email: a@x.in · Role: owner · Disabled: yes". Keys
// in camel case or with underscores become words; lists join with ", "; nested maps show in parentheses.
QString auditDetailsText(const QJsonObject &details);

} // namespace orvane
