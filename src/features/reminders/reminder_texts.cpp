/*
 * Words the payment and service reminders: subtitles, row lines, customer messages and export
 * tables. The functions are independent and keep no state; each builds its result from its
 * arguments alone, with amounts and dates formatted by the shared helpers.
 */
#include "features/reminders/reminder_texts.h"

#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

QString paymentRemindersSubtitle(bool dueDatesEnabled, qint64 reminderDays, double totalOverdue)
{
    QString text = u"Customers with sale invoices past their due date"_s;
    // With due dates off and 30 days, the sentence gains "(unpaid for more than 30 days)" before
    // the total.
    if (!dueDatesEnabled)
        text += u" (unpaid for more than "_s + QString::number(reminderDays) + u" days)"_s;
    return text + u". Overdue in all: "_s + money(totalOverdue) + u"."_s;
}

// Joins only the parts that apply: one invoice, 0 days overdue and no phone give "1 invoice · due
// since 05/03/2025".
QString paymentRowSubtitle(const PaymentReminder &r)
{
    // A customer with no overdue invoice is reminded of what he owed when the books began; a balance due
    // since today is not yet any days overdue.
    QString text = r.invoices == 0
        ? u"Opening balance"_s
        : QString::number(r.invoices) + (r.invoices == 1 ? u" invoice"_s : u" invoices"_s);
    text += u" · due since "_s + displayDateOr(r.oldestDue);
    if (r.daysOverdue > 0)
        text += u" · "_s + QString::number(r.daysOverdue) + u" days overdue"_s;
    // An empty phone counts as none, so no separator is left dangling at the end.
    if (r.phone && !r.phone->isEmpty())
        text += u" · "_s + *r.phone;
    return text;
}

std::optional<QString> owedLine(const PaymentReminder &r)
{
    if (r.balance == r.overdueAmount)
        return std::nullopt;
    return u"of "_s + money(r.balance) + u" owed"_s;
}

QString paymentMessage(const PaymentReminder &r, const QString &firmName)
{
    return u"Dear "_s + r.name + u", this is a gentle reminder that "_s + money(r.overdueAmount)
        + u" is overdue for payment to "_s + firmName + u". Kindly pay at the earliest. Thank you."_s;
}

// The cells must follow the order of the headers, seven each. Counts and amounts stay numbers,
// while the date goes in as display text; a missing phone becomes an invalid QVariant, not an
// empty string.
TableExport paymentExport(const QList<PaymentReminder> &rows)
{
    TableExport data;
    data.title = u"Payment Reminders"_s;
    data.headers = {u"Customer"_s,     u"Phone"_s,   u"Invoices"_s, u"Due since"_s,
                    u"Days overdue"_s, u"Overdue"_s, u"Balance"_s};
    for (const PaymentReminder &r : rows)
        data.rows << QVariantList {r.name,        r.phone ? QVariant(*r.phone) : QVariant(),
                                   r.invoices,    displayDateOr(r.oldestDue),
                                   r.daysOverdue, r.overdueAmount,
                                   r.balance};
    return data;
}

QString serviceTitle(const ServiceReminder &r)
{
    return r.itemName + u"  ·  "_s + r.partyName;
}

QString serviceSubtitle(const ServiceReminder &r)
{
    QString text = u"Sold on "_s + displayDateOr(r.soldOn) + u" (invoice "_s + r.invoiceNumber + u")"_s;
    if (r.phone && !r.phone->isEmpty())
        text += u" · "_s + *r.phone;
    return text;
}

QString daysLeftText(qint64 daysLeft)
{
    // The sign is turned for display: -3 gives "3 days overdue".
    if (daysLeft < 0)
        return QString::number(-daysLeft) + u" days overdue"_s;
    if (daysLeft == 0)
        return u"due today"_s;
    return u"in "_s + QString::number(daysLeft) + u" days"_s;
}

// True for just the values that daysLeftText words as "overdue" or "due today"; a change to the
// limits there belongs here too.
bool daysLeftUrgent(qint64 daysLeft)
{
    return daysLeft <= 0;
}

QString serviceMessage(const ServiceReminder &r, const QString &firmName)
{
    return u"Dear "_s + r.partyName + u", your "_s + r.itemName + u" is due on "_s + displayDateOr(r.dueDate)
        + u". Please contact "_s + firmName + u" to schedule it. Thank you."_s;
}

// Same rule as paymentExport: cells in header order. Days left stays a signed number, so a service
// three days late is exported as -3, not as the words of daysLeftText.
TableExport serviceExport(const QList<ServiceReminder> &rows)
{
    TableExport data;
    data.title = u"Service Reminders"_s;
    data.headers = {u"Service"_s, u"Customer"_s, u"Phone"_s,    u"Invoice"_s,
                    u"Sold on"_s, u"Due"_s,      u"Days left"_s};
    for (const ServiceReminder &r : rows)
        data.rows << QVariantList {r.itemName,
                                   r.partyName,
                                   r.phone ? QVariant(*r.phone) : QVariant(),
                                   r.invoiceNumber,
                                   displayDateOr(r.soldOn),
                                   displayDateOr(r.dueDate),
                                   r.daysLeft};
    return data;
}

} // namespace orvane
