/*
 * Holds the state behind the payment form and runs its loading, edits, checks and saving. A change
 * copies the current state, alters the copy and emits it. Loading brings in the lists and the link
 * rows; choosing a party or a currency empties the rows and has them built again for the new
 * choice. Saving runs the checks first, then sends one body and ends in success or failure. Two
 * counters in the state tell the view when link amounts were set here rather than typed, and when
 * an error is new.
 */
#include "features/payments/payment_form_cubit.h"

#include "core/api_result.h"
#include "core/await_all.h"
#include "data/models/invoice_kind.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "shared/format.h"

#include <QDate>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// An edited payment's own party and date win over the ones passed in. Its currency and split are
// not taken here; load() fills those in once the lists have come.
PaymentFormState firstState(const std::optional<QString> &partyId, const std::optional<Payment> &payment,
                            QString today)
{
    PaymentFormState s;
    s.date = today.isEmpty() ? isoDate(QDate::currentDate()) : std::move(today);
    s.partyId = partyId;
    if (payment) {
        s.bankAccountId = payment->bankAccountId;
        s.partyId = payment->partyId;
        s.number = payment->number;
        s.date = payment->paymentDate;
        s.paymentMode = payment->paymentMode;
    }
    return s;
}

// A link amount as the user typed it: none when blank, else the number (NaN when it does not read as one).
std::optional<double> typedLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<double> value = parseNum(trimmed);
    // NaN keeps unreadable text apart from a blank, which linkProblem() skips. It has to be tested
    // with isnan, because comparing NaN with a limit is false and would let it through.
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

// The base is initialised first, so firstState() reads the payment before it is moved into
// m_payment. The repositories are kept as plain pointers and must outlive this object.
PaymentFormCubit::PaymentFormCubit(PaymentsRepository &payments, PartiesRepository &parties,
                                   CashBankRepository &cashBank, PaymentKind kind,
                                   AccountingRepository *accounting, InvoicesRepository *invoices,
                                   std::optional<QString> partyId, std::optional<Payment> payment,
                                   QString today)
    : Cubit(firstState(partyId, payment, std::move(today)))
    , m_payments(&payments)
    , m_parties(&parties)
    , m_cashBank(&cashBank)
    , m_kind(std::move(kind))
    , m_accounting(accounting)
    , m_invoices(invoices)
    , m_payment(std::move(payment))
{ }

// Works in steps: parties and accounts, the number, the currencies, then the link rows, which need
// the currency settled before them. A failure of any step but the currencies ends the load with an
// error, and it can be run again from the start.
QCoro::Task<> PaymentFormCubit::load()
{
    auto self = selfAs<PaymentFormCubit>();
    PaymentFormState loading = state();
    loading.loadStatus = LoadStatus::loading;
    emit(std::move(loading));

    // Both requests are made before the wait, so they are awaited as one and a failure of either
    // fails the pair.
    auto pendingParties = request(&PartiesRepository::list, m_parties);
    auto pendingAccounts = request(&CashBankRepository::accounts, m_cashBank);
    auto pendingBoth = awaitAll(std::move(pendingParties), std::move(pendingAccounts));
    ApiResult<std::tuple<QList<Party>, QList<BankAccount>>> both = co_await attempt(std::move(pendingBoth));
    if (!both) {
        fail(both.message(), false);
        co_return;
    }
    auto [parties, accounts] = std::move(both.value());

    QString number = m_payment ? m_payment->number : QString();
    // Only a new payment asks for the next number; an edited one keeps the number it was stored
    // with.
    if (!m_payment) {
        auto pendingNumber = request(&PaymentsRepository::nextNumber, m_payments, m_kind.type);
        ApiResult<QString> next = co_await attempt(std::move(pendingNumber));
        if (!next) {
            fail(next.message(), false);
            co_return;
        }
        number = next.value();
    }

    QList<Currency> currencies;
    if (m_accounting) {
        auto pendingCurrencies = request(&AccountingRepository::currencies, m_accounting);
        ApiResult<QList<Currency>> listed = co_await attempt(std::move(pendingCurrencies));
        // A failed currency list does not stop the form. The list stays empty, and the dialog then
        // hides its currency row.
        if (listed)
            currencies = std::move(listed.value());
    }

    // Read again after the waits, so that anything changed in the state meanwhile is kept.
    PaymentFormState shaped = state();
    shaped.currencies = currencies;
    // Without this a second load, as after an error, would add the stored parts to those already
    // there.
    shaped.extraParts.clear();
    if (m_payment) {
        const QList<PaymentPart> &parts = m_payment->parts;
        if (!parts.isEmpty()) {
            // The first stored part becomes the main mode and account, and the others become extra
            // parts. Stored parts of 500, 300 and 200 give two drafts, of 300 and 200; the 500 is
            // not kept, since it is worked out again as the amount less the extras.
            shaped.paymentMode = parts.first().mode;
            shaped.bankAccountId = parts.first().bankAccountId;
            for (qsizetype i = 1; i < parts.size(); ++i) {
                shaped.extraParts << PartDraft {m_counter++, parts[i].mode, parts[i].bankAccountId,
                                                numText(parts[i].amount)};
            }
        }
        if (m_payment->currencyCode) {
            shaped.currencyCode = m_payment->currencyCode;
            shaped.exchangeRate = numText(m_payment->exchangeRate);
        }
    }
    shaped.error.reset();
    // Emitted before the next wait because the final state is copied from state() after it; the
    // currencies and the split would be missing there otherwise.
    emit(shaped);

    auto pendingLinks = buildLinks(shaped.partyId, shaped.currencyCode);
    ApiResult<QList<LinkRow>> links = co_await attempt(std::move(pendingLinks));
    if (!links) {
        fail(links.message(), false);
        co_return;
    }
    PaymentFormState done = state();
    done.loadStatus = LoadStatus::success;
    done.parties = std::move(parties);
    done.bankAccounts = std::move(accounts);
    done.number = number;
    done.links = std::move(links.value());
    ++done.linksRev;
    done.error.reset();
    emit(std::move(done));
}

// Joins the party's unpaid documents with what the edited payment has already set against them.
// Failures are not handled here, as both callers await it through attempt(). The arguments are
// taken by value so that they stay valid across the waits. Without a party or an invoices
// repository the list is empty.
QCoro::Task<QList<LinkRow>> PaymentFormCubit::buildLinks(std::optional<QString> partyId,
                                                         std::optional<QString> currencyCode)
{
    QList<LinkRow> rows;
    if (!m_invoices || !partyId)
        co_return rows;
    const bool in = m_kind.type == u"in"_s;
    // Money coming in settles sales and debit notes; for another kind it is purchases and credit
    // notes.
    auto first = request(&InvoicesRepository::unpaid, m_invoices, in ? u"sale"_s : u"purchase"_s, *partyId);
    auto second =
        request(&InvoicesRepository::unpaid, m_invoices, in ? u"debit_note"_s : u"credit_note"_s, *partyId);
    auto [sales, notes] = co_await awaitAll(std::move(first), std::move(second));
    // The service lists each day's documents latest written first; read from the end, the rows of one
    // day run oldest first once sorted by date, so auto link settles the earliest bill of a day first.
    QList<InvoiceSummary> documents;
    for (const QList<InvoiceSummary> *list : {&sales, &notes}) {
        for (auto doc = list->crbegin(); doc != list->crend(); ++doc) {
            // Two empty optionals compare equal, so a payment without a currency code gets just
            // the documents without one, and amounts of different currencies never share the list.
            if (doc->currencyCode == currencyCode)
                documents << *doc;
        }
    }

    QList<PaymentAllocation> own;
    // The stored allocations count only while the edited payment's own party is chosen. With
    // another party, own stays empty and nothing is added back.
    if (m_payment && *partyId == m_payment->partyId) {
        auto pendingStored = request(&PaymentsRepository::get, m_payments, m_payment->id);
        const Payment stored = co_await std::move(pendingStored);
        own = stored.allocations;
    }
    const auto ownOf = [&own](const QString &id) {
        for (const PaymentAllocation &a : own) {
            if (a.invoiceId == id)
                return a.amount;
        }
        // Written as 0.0 because the deduced return type must be the same in both returns.
        return 0.0;
    };

    // Allocations to documents no longer open. They are in the edited payment's currency, so they only
    // belong while that currency is chosen.
    if (m_payment && currencyCode == m_payment->currencyCode) {
        for (const PaymentAllocation &a : own) {
            const bool kept = std::any_of(documents.cbegin(), documents.cend(),
                                          [&a](const InvoiceSummary &d) { return d.id == a.invoiceId; });
            // A closed document to which this payment gave 400 comes back with 400 both as its
            // limit and as its entry, so the share can be kept or lowered but not raised.
            if (!kept)
                rows << LinkRow {a.invoiceId, a.number, a.invoiceDate.value_or(QString()),
                                 a.total,     a.amount, numText(a.amount)};
        }
    }
    for (const InvoiceSummary &doc : documents) {
        const double mine = ownOf(doc.id);
        QString number = doc.number;
        if (doc.type == u"credit_note"_s || doc.type == u"debit_note"_s)
            number += u" · "_s + InvoiceKind::of(doc.type).label;
        // The currency filter above has made document and payment agree, so the foreign figures
        // are used where the document has them, and its plain ones otherwise.
        const bool foreign = doc.currencyCode.has_value();
        const double total = foreign && doc.fxTotal ? *doc.fxTotal : doc.total;
        const double open = foreign && doc.fxBalance ? *doc.fxBalance : doc.balance;
        // The payment's own share is added back to what is open: a balance of 600 with 400 from
        // this payment gives a limit of 1000. Without that, saving an edited payment unchanged
        // could be refused as too much.
        rows << LinkRow {doc.id,
                         number,
                         doc.invoiceDate,
                         total,
                         roundMoney(open + mine),
                         mine == 0 ? QString() : numText(mine)};
    }
    // Dates written yyyy-MM-dd sort correctly as text, and an empty date comes first. The sort
    // must be stable to keep the order built above within one day.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LinkRow &a, const LinkRow &b) { return a.date < b.date; });
    co_return rows;
}

// Builds the rows for the party and currency as they stand at the call, and replaces the shown
// ones if that choice still holds when the answer comes.
QCoro::Task<> PaymentFormCubit::reloadLinks()
{
    auto self = selfAs<PaymentFormCubit>();
    const std::optional<QString> partyId = state().partyId;
    const std::optional<QString> currencyCode = state().currencyCode;
    auto pending = buildLinks(partyId, currencyCode);
    ApiResult<QList<LinkRow>> rows = co_await attempt(std::move(pending));
    // Guards against late answers: if a second party is picked while the first one's rows are on
    // their way, the first answer is dropped. On a failure the rows stay as they are.
    if (!rows || isClosed() || state().partyId != partyId || state().currencyCode != currencyCode)
        co_return;
    PaymentFormState next = state();
    next.links = std::move(rows.value());
    ++next.linksRev;
    next.error.reset();
    emit(std::move(next));
}

// Takes over the party's currency and its listed rate when that currency is among the loaded ones;
// otherwise the current currency stays. The old rows go before the fetch, so that they cannot be
// saved against the new party.
QCoro::Task<> PaymentFormCubit::partySelected(Party party)
{
    auto self = selfAs<PaymentFormCubit>();
    PaymentFormState next = state();
    next.partyId = party.id;
    next.links.clear();
    if (party.currencyCode) {
        for (const Currency &c : next.currencies) {
            if (c.code == *party.currencyCode) {
                next.currencyCode = c.code;
                next.exchangeRate = numText(c.rate);
            }
        }
    }
    next.error.reset();
    emit(std::move(next));
    co_await reloadLinks();
}

// Text that no longer matches the chosen party's name undoes the choice and its rows, and
// problem() then refuses to save until a party is picked again. Text equal to the name changes
// nothing.
void PaymentFormCubit::partyTextChanged(const QString &text)
{
    const std::optional<Party> chosen = state().party();
    if (chosen && chosen->name == text)
        return;
    PaymentFormState next = state();
    next.partyId.reset();
    next.links.clear();
    next.error.reset();
    emit(std::move(next));
}

void PaymentFormCubit::paymentModeChanged(const QString &mode)
{
    PaymentFormState next = state();
    next.paymentMode = mode;
    // The account is worked out again together with the mode, so both reach the view in one state.
    next.bankAccountId = bankAccountForMode(mode, next.bankAccountId, next.bankAccounts);
    next.error.reset();
    emit(std::move(next));
}

void PaymentFormCubit::bankAccountChanged(const std::optional<QString> &id)
{
    PaymentFormState next = state();
    next.bankAccountId = id;
    next.error.reset();
    emit(std::move(next));
}

void PaymentFormCubit::dateChanged(const QString &date)
{
    PaymentFormState next = state();
    next.date = date;
    next.error.reset();
    emit(std::move(next));
}

// The rate is cleared first and filled only from a listed currency. With a code that is not listed
// it stays empty, and problem() asks for it before a save.
QCoro::Task<> PaymentFormCubit::currencyChanged(std::optional<QString> code)
{
    auto self = selfAs<PaymentFormCubit>();
    PaymentFormState next = state();
    next.exchangeRate.clear();
    if (code) {
        for (const Currency &c : next.currencies) {
            if (c.code == *code)
                next.exchangeRate = numText(c.rate);
        }
    }
    next.currencyCode = code;
    next.links.clear();
    next.error.reset();
    emit(std::move(next));
    co_await reloadLinks();
}

void PaymentFormCubit::exchangeRateChanged(const QString &text)
{
    PaymentFormState next = state();
    next.exchangeRate = text;
    next.error.reset();
    emit(std::move(next));
}

void PaymentFormCubit::addPart()
{
    PaymentFormState next = state();
    // Keys come from a counter that only goes up, so a removed part's key is not given to a later
    // one.
    next.extraParts << split_parts::newPart(m_counter++, next.paymentMode, next.extraParts,
                                            next.bankAccounts);
    next.error.reset();
    emit(std::move(next));
}

void PaymentFormCubit::removePart(int key)
{
    PaymentFormState next = state();
    next.extraParts.removeIf([key](const PartDraft &p) { return p.key == key; });
    next.error.reset();
    emit(std::move(next));
}

// Shared by the part edits. Parts are found by key, not by position, so an edit still meets the
// right one after others were removed; an unknown key changes no part.
void PaymentFormCubit::replacePart(int key, const std::function<PartDraft(const PartDraft &)> &change)
{
    PaymentFormState next = state();
    for (PartDraft &part : next.extraParts) {
        if (part.key == key)
            part = change(part);
    }
    next.error.reset();
    emit(std::move(next));
}

void PaymentFormCubit::partModeChanged(int key, const QString &mode)
{
    const QList<BankAccount> accounts = state().bankAccounts;
    replacePart(key, [&](const PartDraft &p) { return split_parts::withMode(p, mode, accounts); });
}

void PaymentFormCubit::partBankAccountChanged(int key, const std::optional<QString> &id)
{
    replacePart(key, [&](const PartDraft &p) {
        PartDraft copy = p;
        copy.bankAccountId = id;
        return copy;
    });
}

void PaymentFormCubit::partAmountChanged(int key, const QString &text)
{
    replacePart(key, [&](const PartDraft &p) {
        PartDraft copy = p;
        copy.amount = text;
        return copy;
    });
}

// linksRev is left alone on purpose: raising it would make the dialog rebuild the very box being
// typed in.
void PaymentFormCubit::linkAmountChanged(const QString &invoiceId, const QString &text)
{
    PaymentFormState next = state();
    for (LinkRow &row : next.links) {
        if (row.invoiceId == invoiceId)
            row = row.withAmount(text);
    }
    next.error.reset();
    emit(std::move(next));
}

// With 1000 and rows open for 600, 300 and 500, the rows get 600, 300 and 100, and later ones are
// emptied. Earlier entries are replaced, not added to.
void PaymentFormCubit::autoLink(double amount)
{
    PaymentFormState next = state();
    double remaining = roundMoney(amount);
    for (LinkRow &row : next.links) {
        const double take = remaining < row.unpaid ? remaining : row.unpaid;
        // Rounded at each step so that small binary errors do not pile up into a stray last
        // amount.
        remaining = roundMoney(remaining - take);
        row = row.withAmount(take > 0 ? numText(roundMoney(take)) : QString());
    }
    ++next.linksRev;
    next.error.reset();
    emit(std::move(next));
}

void PaymentFormCubit::clearLinks()
{
    PaymentFormState next = state();
    for (LinkRow &row : next.links)
        row = row.withAmount(QString());
    // The raised revision is what makes the dialog put the emptied amounts into its boxes.
    ++next.linksRev;
    next.error.reset();
    emit(std::move(next));
}

// Checks each row alone before the sum, so the message can name the document at fault. Blank rows
// are passed over.
std::optional<QString> PaymentFormCubit::linkProblem(const QList<LinkRow> &links, double amount,
                                                     const QString &symbol)
{
    for (const LinkRow &row : links) {
        const std::optional<double> typed = typedLink(row.amount);
        if (!typed)
            continue;
        if (std::isnan(*typed) || *typed < 0)
            return u"Invoice "_s + row.number + u": enter a valid amount."_s;
        if (roundMoney(*typed) > row.unpaid)
            return u"Invoice "_s + row.number + u" only has "_s + moneyIn(symbol, row.unpaid)
                + u" left to pay."_s;
    }
    // The sum is taken through a throwaway state, so that it follows the same rule as the total
    // the dialog shows.
    PaymentFormState probe;
    probe.links = links;
    const double linked = probe.linkedTotal();
    if (linked > amount)
        return u"The linked amount "_s + moneyIn(symbol, linked) + u" is more than the payment of "_s
            + moneyIn(symbol, amount) + u"."_s;
    return std::nullopt;
}

// The order decides which message the user sees when several things are wrong: party, account,
// links, parts, then rate.
std::optional<QString> PaymentFormCubit::problem(double typedAmount) const
{
    const PaymentFormState &s = state();
    const double amount = roundMoney(typedAmount);
    if (!s.partyId)
        return u"Select a party from the list."_s;
    if (auto bank = bankAccountProblem(s.paymentMode, s.bankAccountId, s.bankAccounts))
        return bank;
    if (auto links = linkProblem(s.links, amount, s.currencySymbol()))
        return links;
    for (const PartDraft &part : s.extraParts) {
        if (typedMoney(part.amount) <= 0)
            return u"Enter the amount of each payment type, or remove the empty one."_s;
        if (auto bank = bankAccountProblem(part.mode, part.bankAccountId, s.bankAccounts))
            return bank;
    }
    // The main mode must keep something: with an amount of 1000, extras of 1000 are refused, while
    // 999 leaves it 1.
    if (!s.extraParts.isEmpty() && s.extraPartsTotal() >= amount)
        return u"The other payment types add up to the whole amount; remove one or lower them."_s;
    // An unreadable or empty rate counts as 0 and is refused here, before paymentBody() could send
    // it as 0.
    if (s.currencyCode && parseNum(s.exchangeRate).value_or(0) <= 0)
        return u"Enter the exchange rate for "_s + *s.currencyCode + u"."_s;
    return std::nullopt;
}

QCoro::Task<> PaymentFormCubit::save(PaymentTexts texts)
{
    auto self = selfAs<PaymentFormCubit>();
    // A second call while a save is running ends here, so one payment is not sent twice.
    if (state().submitStatus == SubmitStatus::submitting)
        co_return;
    if (const auto issue = problem(paymentAmount(texts))) {
        fail(*issue, true);
        co_return;
    }
    PaymentFormState busy = state();
    busy.submitStatus = SubmitStatus::submitting;
    busy.error.reset();
    emit(busy);
    // The body is made from the same snapshot that was checked and emitted, so edits made during
    // the request do not get into it. With an invoices repository the allocations are sent even
    // when there are none.
    const QJsonObject payload = paymentBody(m_kind.type, busy, texts, m_invoices != nullptr);
    const std::optional<QString> id = m_payment ? std::optional<QString>(m_payment->id) : std::nullopt;
    auto pending = request(&PaymentsRepository::save, m_payments, id, payload);
    ApiResult<Payment> stored = co_await attempt(std::move(pending));
    if (!stored) {
        fail(stored.message(), true);
        co_return;
    }
    PaymentFormState next = state();
    next.submitStatus = SubmitStatus::success;
    next.saved = std::move(stored.value());
    next.error.reset();
    emit(std::move(next));
}

// A load failure and a save failure go to separate statuses: the first replaces the form with an
// error page, the second leaves it open with its entries. The counter rises each time, so the same
// message twice in a row still counts as new.
void PaymentFormCubit::fail(const QString &message, bool submitting)
{
    PaymentFormState next = state();
    if (submitting)
        next.submitStatus = SubmitStatus::failure;
    else
        next.loadStatus = LoadStatus::failure;
    next.error = message;
    ++next.errorRev;
    emit(std::move(next));
}

} // namespace orvane

#include "moc_payment_form_cubit.cpp"
