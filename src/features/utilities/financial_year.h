#pragma once

#include <QDate>
#include <QString>

namespace orvane {

// The financial year runs from 1 April to 31 March.

// 31 March of the last financial year that has ended by `today`, as "yyyy-MM-dd".
QString lastFinancialYearEnd(const QDate &today);
// The financial year that holds `date`, such as "2026-27" ("2099-00" for a day in April 2099).
QString financialYearLabel(const QDate &date);

} // namespace orvane
