#pragma once

#include "data/models/utilities.h"
#include "shared/table_export.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvane {

// The payment page's subtitle: the days clause only without due dates, then the total overdue.
QString paymentRemindersSubtitle(bool dueDatesEnabled, qint64 reminderDays, double totalOverdue);
// "2 invoices · due since 05/03/2025 · 12 days overdue · 98110 00000"; "Opening balance · due since …" for a
// customer whose due is his balance from before the books began.
QString paymentRowSubtitle(const PaymentReminder &r);
// "of ₹5,000.00 owed" when the balance differs from what is overdue; none otherwise.
std::optional<QString> owedLine(const PaymentReminder &r);
QString paymentMessage(const PaymentReminder &r, const QString &firmName);
TableExport paymentExport(const QList<PaymentReminder> &rows);

// "Service  ·  Customer".
QString serviceTitle(const ServiceReminder &r);
QString serviceSubtitle(const ServiceReminder &r);
// "3 days overdue", "due today" (both shown in red) or "in 12 days".
QString daysLeftText(qint64 daysLeft);
bool daysLeftUrgent(qint64 daysLeft);
QString serviceMessage(const ServiceReminder &r, const QString &firmName);
TableExport serviceExport(const QList<ServiceReminder> &rows);

} // namespace orvane
