/*
 * Works out the figures the editor shows from the typed text, without storing any of them. The
 * lines, bill discount, charges and tax rates go through one document calculation; loyalty points
 * and withheld tax are then taken off its total, and the payment parts are fitted into what is
 * left. The balance and the credit-limit warning build on those results, so a change to an early
 * step moves all the later ones. Amounts stay in the document's currency until the exchange rate
 * is applied.
 */
#include "features/invoices/invoice_form_state.h"

#include "core/entry_search.h"
#include "data/models/money.h"
#include "features/invoices/invoice_suggestions.h"
#include "shared/format.h"

#include <cmath>

namespace orvane {

namespace {

// Empty or unreadable text counts as 0, so a half-typed field never stops a calculation.
double readOr0(const QString &text)
{
    return parseNum(text).value_or(0);
}

} // namespace

std::shared_ptr<const SuggestionKeys> InvoiceFormState::partySearchKeys() const
{
    // Only the lengths are compared: replacing the list with another of equal length must also
    // replace its keys, or the old ones stay in use.
    return partyKeys && partyKeys->size() == parties.size() ? partyKeys : partySuggestionKeys(parties);
}

std::shared_ptr<const SuggestionKeys> InvoiceFormState::itemSearchKeys() const
{
    return itemKeys && itemKeys->size() == items.size() ? itemKeys : itemSuggestionKeys(items);
}

bool InvoiceFormState::isSaleOrPurchase() const
{
    return kind.type == QLatin1String("sale") || kind.type == QLatin1String("purchase");
}

DocTotals InvoiceFormState::doc() const
{
    // The inputs keep the order of `lines`, because amountOf() and taxOf() match results to lines
    // by index.
    QList<DocLineInput> inputs;
    inputs.reserve(lines.size());
    for (const LineDraft &line : lines)
        inputs.append({line.gross(), line.discount(), line.gstRate.value_or(0), line.cessRate.value_or(0)});
    const std::optional<double> typed = parseNum(extras.billDiscount);
    // The typed discount is passed either as a percentage or as an amount, never both: "10" gives
    // pct 10 and no amount while the percent switch is on, and the reverse while it is off.
    const std::optional<double> pct = extras.billDiscountIsPct ? typed : std::nullopt;
    const std::optional<double> amount = extras.billDiscountIsPct ? std::nullopt : typed;
    // Rates left in the extras count as 0 for kinds other than sale and purchase.
    const bool taxed = isSaleOrPurchase();
    return computeDoc(inputs, amount, pct, pricesIncludeTax, roundOff, taxed ? readOr0(extras.tcsRate) : 0,
                      extras.chargesTotal(), taxed ? readOr0(extras.tdsRate) : 0,
                      gstSplitOf(stateOfSupply.value_or(QString()), firmState));
}

double InvoiceFormState::amountOf(int uid) const
{
    // Computed once before the loop, since each call to doc() works through the whole document.
    const DocTotals totals = doc();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].uid == uid)
            return totals.lines[i].amount();
    }
    return 0;
}

double InvoiceFormState::taxOf(int uid) const
{
    const DocTotals totals = doc();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].uid == uid)
            return roundMoney(totals.lines[i].tax + totals.lines[i].cess);
    }
    return 0;
}

double InvoiceFormState::totalDiscount() const
{
    // Sums the discounts of the lines alone; the bill discount is not part of it.
    double sum = 0;
    for (const LineDraft &line : lines)
        sum += line.discount();
    return roundMoney(sum);
}

double InvoiceFormState::totalQty() const
{
    double sum = 0;
    for (const LineDraft &line : lines)
        sum += readOr0(line.qty);
    return sum;
}

std::optional<Party> InvoiceFormState::party() const
{
    const Party *found = entryWithId(parties, partyId);
    return found ? std::optional<Party>(*found) : std::nullopt;
}

std::optional<Currency> InvoiceFormState::currency() const
{
    const Currency *found = entryWhere(currencies, &Currency::code, currencyCode);
    return found ? std::optional<Currency>(*found) : std::nullopt;
}

QString InvoiceFormState::currencySymbol() const
{
    if (!currencyCode)
        return QStringLiteral("\u20B9");
    const std::optional<Currency> c = currency();
    // A currency that is not in the list, or has no symbol, is shown by its code.
    return c && !c->symbol.isEmpty() ? c->symbol : *currencyCode;
}

QString InvoiceFormState::fmt(double value) const
{
    return currencyCode ? moneyIn(currencySymbol(), value) : money(value);
}

double InvoiceFormState::rate() const
{
    // A foreign currency whose rate is empty or unreadable gives 0, which baseTotal() takes as no
    // rate yet.
    return currencyCode ? readOr0(exchangeRate) : 1.0;
}

std::optional<double> InvoiceFormState::baseTotal() const
{
    const double r = rate();
    // Written as a negation so that a NaN rate is refused too. With a rate of 83.5, a total of 100
    // becomes 8350.
    if (!currencyCode || !(r > 0))
        return std::nullopt;
    return roundMoney(total() * r);
}

bool InvoiceFormState::showDueDate() const
{
    return settings.dueDatesEnabled && isPaymentKind() && !isCash;
}

bool InvoiceFormState::showTcs() const
{
    return settings.tcsEnabled && isSaleOrPurchase();
}

bool InvoiceFormState::showTds() const
{
    return settings.tdsEnabled && isSaleOrPurchase();
}

bool InvoiceFormState::showLoyalty() const
{
    return settings.loyaltyEnabled && kind.type == QLatin1String("sale") && partyId.has_value()
        && !currencyCode.has_value();
}

bool InvoiceFormState::showGodown() const
{
    // With a single godown there is nothing to choose.
    return settings.godownsEnabled && godowns.size() > 1;
}

bool InvoiceFormState::showLineExtras() const
{
    if (settings.batchTrackingEnabled)
        return true;
    if (settings.serialTrackingEnabled && isPaymentKind())
        return true;
    if (settings.mrpEnabled)
        return true;
    // Cess depends on GST being on; the other extras do not.
    if (settings.cessEnabled)
        return gstEnabled;
    return false;
}

qint64 InvoiceFormState::loyaltyAvailable() const
{
    const std::optional<Party> p = party();
    // The credit is added to the party's points, so 40 points and a credit of 10 allow 50. Without
    // a party only the credit remains.
    return (p ? p->loyaltyPoints : 0) + extras.loyaltyCredit;
}

double InvoiceFormState::loyaltyAmount() const
{
    // Points still held in the extras are worth nothing while loyalty does not apply, for instance
    // after a foreign currency was chosen.
    if (!showLoyalty())
        return 0;
    return roundMoney(static_cast<double>(extras.pointsRedeemed()) * settings.loyaltyPointValue);
}

qint64 InvoiceFormState::loyaltyEarned() const
{
    // Points earned are ⌊(total − redeemed value) ÷ rupees per point⌋ within 0 … 2^31. A rate of 0 or less
    // earns nothing; the floor is range-checked before it becomes an integer.
    constexpr double kMaxPoints = 2147483648.0;
    if (!showLoyalty() || !(settings.loyaltyEarnPer > 0))
        return 0;
    // With a total of 1050, 25 redeemed and 100 rupees per point, 1025 / 100 = 10.25 earns 10
    // points.
    const double points = std::floor((total() - loyaltyAmount()) / settings.loyaltyEarnPer);
    if (!(points > 0))
        return 0;
    return static_cast<qint64>(points < kMaxPoints ? points : kMaxPoints);
}

double InvoiceFormState::deductions() const
{
    if (!isPaymentKind())
        return 0;
    return roundMoney(doc().tds + loyaltyAmount());
}

double InvoiceFormState::payable() const
{
    const double t = total();
    // Deductions larger than the total leave 0, not a negative amount. A total of 1000 with 10 TDS
    // and 25 in points leaves 965.
    return clampTo(t - deductions(), 0, t);
}

double InvoiceFormState::extraPartsTotal() const
{
    double sum = 0;
    for (const PartDraft &part : extraParts)
        sum += part.value();
    return roundMoney(sum);
}

double InvoiceFormState::firstPartValue() const
{
    if (!isPaymentKind())
        return 0;
    const double p = payable();
    // The extra parts are served first and the first part gets what remains: of 1000 payable with
    // 300 in extra parts, 700 is left. Cash and received-in-full documents take all of it, and a
    // typed 800 is cut to 700.
    const double room = clampTo(p - extraPartsTotal(), 0, p);
    if (isCash || receivedInFull)
        return room;
    return clampTo(readOr0(received), 0, room);
}

double InvoiceFormState::receivedValue() const
{
    if (!isPaymentKind())
        return 0;
    // The extra parts are capped here as well, so the sum stays within the payable amount: extra
    // parts of 1200 against 1000 leave the first part 0 and count as 1000.
    return roundMoney(firstPartValue() + clampTo(extraPartsTotal(), 0, payable()));
}

double InvoiceFormState::balance() const
{
    // Not clamped: linked payments can push it below zero. A total of 1000 received in full with
    // 200 already linked gives -200.
    return roundMoney(total() - receivedValue() - linkedAmount - deductions());
}

bool InvoiceFormState::creditLimitBlocks() const
{
    return settings.creditLimitMode == QLatin1String("block");
}

std::optional<QString> InvoiceFormState::creditLimitWarning() const
{
    const std::optional<Party> p = party();
    if (!p || !p->creditLimit)
        return std::nullopt;
    const bool orderKind =
        kind.type == QLatin1String("sale_order") || kind.type == QLatin1String("delivery_challan");
    const bool saleInvoice = kind.type == QLatin1String("sale") && !isCash;
    if (!orderKind && !saleInvoice)
        return std::nullopt;
    // The rate turns the document's amount into home currency before it joins the party's balance.
    // An order adds its whole total. A sale adds only its unpaid part and first removes the part
    // stored before the edit, which would otherwise count twice: a balance of 5000 holding 800
    // from this sale, now 1000 unpaid, gives 5200.
    const double owed = orderKind
        ? roundMoney(p->balance + total() * rate())
        : roundMoney((p->balance - originalUnpaid) + (total() - receivedValue() - deductions()) * rate());
    // Owing exactly the limit raises no warning.
    if (owed <= *p->creditLimit)
        return std::nullopt;
    if (orderKind)
        return QStringLiteral("With this ") + kind.label.toLower() + QLatin1Char(' ') + p->name
            + QStringLiteral(" would owe ") + money(owed) + QStringLiteral(", over the credit limit of ")
            + money(*p->creditLimit) + QLatin1Char('.');
    return p->name + QStringLiteral(" will owe ") + money(owed)
        + QStringLiteral(", over the credit limit of ") + money(*p->creditLimit) + QLatin1Char('.');
}

// Lookups, settings and the load and save status are left out, so refreshing them does not count
// as an unsaved change. A new field the user can edit must be added here, or edits to it alone go
// unnoticed.
bool InvoiceFormState::formDiffers(const InvoiceFormState &o) const
{
    return isCash != o.isCash || partyId != o.partyId || partyName != o.partyName || phone != o.phone
        || billingAddress != o.billingAddress || shippingAddress != o.shippingAddress || number != o.number
        || date != o.date || dueDate != o.dueDate || stateOfSupply != o.stateOfSupply || lines != o.lines
        || pricesIncludeTax != o.pricesIncludeTax || roundOff != o.roundOff
        || receivedInFull != o.receivedInFull || received != o.received || paymentMode != o.paymentMode
        || bankAccountId != o.bankAccountId || extraParts != o.extraParts || currencyCode != o.currencyCode
        || exchangeRate != o.exchangeRate || description != o.description || extras != o.extras;
}

} // namespace orvane
