#pragma once

#include <QDate>
#include <QStringList>

namespace orvane {

// The tax years a statement can be prepared for on `today`: the current one and every earlier one down to
// 2026-27, newest first ("202728", "202627"); empty before April 2026.
QStringList statementTaxYears(const QDate &today);

// The tax-year choices of the page: `years` with `current` added, without repeats, newest first.
QStringList taxYearChoices(const QStringList &years, const QString &current);

// The four financial years before the current one, newest first: "2025-26", ... in 2026-27.
QStringList gstr9Years(const QDate &today);

// "deducted" for form "140", "collected" for "143".
QString taxVerb(const QString &form);

} // namespace orvane
