/*
 * Loads, refreshes, resets and saves the form behind the document editor. load() fetches the
 * lookup lists, the firm, any source document and a number, then emits one finished state. Edits
 * are measured against a baseline that emit() takes whenever a successfully loaded state has a new
 * formRev, so a step that starts a new form must raise that counter. Coroutines read state() again
 * after waiting, because other changes may have arrived meanwhile, and they stop if the cubit has
 * closed. The change bus triggers reloadLookups(), which renews the lists but keeps the form's
 * revision.
 */
#include "features/invoices/invoice_form_cubit.h"

#include "core/api_result.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"
#include "features/invoices/invoice_suggestions.h"
#include "shared/format.h"

#include <cmath>

namespace orvane {

namespace {

// Zero becomes an empty field, so an unused rate or discount loads as blank rather than "0".
QString textOrEmpty(double value)
{
    return value == 0 ? QString() : numText(value);
}

// 12 is whole, 12.5 is not; infinity and NaN are refused by the finite test.
bool isWhole(double value)
{
    return std::isfinite(value) && value == std::round(value);
}

} // namespace

InvoiceFormCubit::InvoiceFormCubit(const InvoiceKind &kind, std::optional<QString> editId,
                                   std::optional<QString> convertId, InvoiceFormRepositories repositories,
                                   ChangeBus &bus, QObject *parent)
    : Cubit(
        [&kind] {
            InvoiceFormState s;
            s.kind = kind;
            return s;
        }(),
        parent)
    , m_repos(repositories)
    , m_bus(&bus)
    , m_editId(std::move(editId))
    , m_convertId(std::move(convertId))
{
    // The same four lists are fetched again whichever topic fires. onClose() ends this
    // subscription.
    m_subscription = bus.on({DataTopic::parties, DataTopic::items, DataTopic::catalog, DataTopic::accounts},
                            this, [this](DataTopic) { reloadLookups(); });
}

void InvoiceFormCubit::onClose()
{
    QObject::disconnect(m_subscription);
}

void InvoiceFormCubit::emit(InvoiceFormState next)
{
    // A new form is the baseline before the screen hears of it, so that what it offers (the new-document
    // command) already reads it as unchanged.
    if (!isClosed() && next.loadStatus == LoadStatus::success
        && (!m_baseline || m_baseline->formRev != next.formRev))
        m_baseline = next;
    Cubit::emit(std::move(next));
}

// False until the first successful load, as there is no baseline to compare with before that.
bool InvoiceFormCubit::hasChanges() const
{
    return m_baseline && state().formDiffers(*m_baseline);
}

// Gives an empty string when `date` is not a valid ISO date.
QString InvoiceFormCubit::plusDays(const QString &date, qint64 days)
{
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid())
        return {};
    return day.addDays(days).toString(Qt::ISODate);
}

// The fresh uid identifies the row for its whole life; firstIssue() uses it to point at a faulty
// line.
LineDraft InvoiceFormCubit::blank()
{
    LineDraft line;
    line.uid = nextKey();
    return line;
}

struct InvoiceFormCubit::Lookups
{
    ApiResult<QList<Party>> parties;
    ApiResult<QList<Item>> items;
    ApiResult<QList<Unit>> units;
    ApiResult<QList<BankAccount>> accounts;

    // The first failure's message, in the order above.
    std::optional<QString> failure() const
    {
        if (!parties)
            return parties.message();
        if (!items)
            return items.message();
        if (!units)
            return units.message();
        if (!accounts)
            return accounts.message();
        return std::nullopt;
    }

    // Only when none failed.
    void applyTo(InvoiceFormState &s) const
    {
        s.parties = parties.value();
        // Suggestion keys are derived from their list, so the two must be replaced together.
        s.partyKeys = partySuggestionKeys(s.parties);
        s.items = items.value();
        s.itemKeys = itemSuggestionKeys(s.items);
        s.units = units.value();
        s.bankAccounts = accounts.value();
    }
};

// All requests are started before the first co_await, so waiting for them one by one does not put
// them in sequence. Each result is collected even if an earlier one failed; callers ask failure()
// before using applyTo().
QCoro::Task<InvoiceFormCubit::Lookups> InvoiceFormCubit::fetchLookups()
{
    // The four run together.
    auto partiesTask = request([this] { return m_repos.parties->list(); });
    auto itemsTask = request([this] { return m_repos.items->list(QStringLiteral("all")); });
    auto unitsTask = request([this] { return m_repos.items->units(); });
    auto accountsTask = request([this] { return m_repos.cashBank->accounts(); });
    ApiResult<QList<Party>> parties = co_await attempt(std::move(partiesTask));
    ApiResult<QList<Item>> items = co_await attempt(std::move(itemsTask));
    ApiResult<QList<Unit>> units = co_await attempt(std::move(unitsTask));
    ApiResult<QList<BankAccount>> accounts = co_await attempt(std::move(accountsTask));
    co_return Lookups {std::move(parties), std::move(items), std::move(units), std::move(accounts)};
}

// Works in stages and keeps the first failure, skipping later stages once one is recorded. Nothing
// fetched reaches the state until the end, so the form is never half filled.
QCoro::Task<> InvoiceFormCubit::load()
{
    // Holds on to the cubit while the coroutine is suspended, since the code after each wait still
    // uses it.
    auto self = selfAs<InvoiceFormCubit>();
    auto loading = state();
    loading.loadStatus = LoadStatus::loading;
    loading.error.reset();
    loading.issue.reset();
    emit(std::move(loading));

    // A failure reported is the failing request's own.
    Lookups lookups = co_await fetchLookups();
    if (isClosed())
        co_return;

    std::optional<QString> failure = lookups.failure();
    const auto failWith = [&failure](const QString &message) {
        if (!failure)
            failure = message;
    };

    std::optional<Firm> firm;
    if (!failure) {
        auto firmTask = request([this] { return m_repos.firm->get(); });
        ApiResult<Firm> fetched = co_await attempt(std::move(firmTask));
        if (isClosed())
            co_return;
        if (fetched)
            firm = fetched.value();
        else
            failWith(fetched.message());
    }

    QList<Currency> currencies;
    QList<Godown> godowns;
    std::optional<Invoice> source;
    QString number;
    const bool converting = !m_editId && m_convertId;
    if (!failure) {
        // Currencies are optional: with no accounting repository, or when the request fails, the
        // list stays empty and the load goes on.
        if (m_repos.accounting) {
            auto currencyTask = request([this] { return m_repos.accounting->currencies(); });
            ApiResult<QList<Currency>> fetched = co_await attempt(std::move(currencyTask));
            if (isClosed())
                co_return;
            if (fetched)
                currencies = fetched.value();
        }
        // `firm` is set here, because a failed firm request would have recorded a failure. As with
        // currencies, a failed store request is passed over.
        if (firm->settings.godownsEnabled) {
            auto godownTask = request([this] { return m_repos.items->godowns(); });
            ApiResult<QList<Godown>> fetched = co_await attempt(std::move(godownTask));
            if (isClosed())
                co_return;
            if (fetched)
                godowns = fetched.value();
        }
        const std::optional<QString> sourceId = m_editId ? m_editId : m_convertId;
        if (sourceId) {
            auto docTask = request([this, &sourceId] { return m_repos.invoices->get(*sourceId); });
            ApiResult<Invoice> fetched = co_await attempt(std::move(docTask));
            if (isClosed())
                co_return;
            if (fetched)
                source = fetched.value();
            else
                failWith(fetched.message());
        }
        // A new document needs a number unless it is a purchase. An edited one keeps its own, and
        // a converted one takes a new number whatever its kind.
        const bool wantsNumber = sourceId ? converting : state().kind.type != QLatin1String("purchase");
        if (!failure && wantsNumber) {
            auto numberTask = request([this] { return m_repos.invoices->nextNumber(state().kind.type); });
            ApiResult<QString> fetched = co_await attempt(std::move(numberTask));
            if (isClosed())
                co_return;
            if (fetched)
                number = fetched.value();
            else
                failWith(fetched.message());
        }
    }

    auto s = state();
    s.error.reset();
    s.issue.reset();
    if (failure) {
        s.loadStatus = LoadStatus::failure;
        s.error = failure;
        emit(std::move(s));
        co_return;
    }
    const FirmSettings &settings = firm->settings;
    s.loadStatus = LoadStatus::success;
    lookups.applyTo(s);
    s.gstEnabled = settings.gstEnabled;
    s.settings = settings;
    s.firmState = firm->stateCode.value_or(QString());
    s.currencies = currencies;
    s.godowns = godowns;
    if (!source) {
        // Without the due date setting there is no due date at all; otherwise the firm's credit
        // days are added to the form's date.
        s.dueDate = settings.dueDatesEnabled
            ? std::optional<QString>(plusDays(s.date, settings.defaultCreditDays))
            : std::nullopt;
        s.roundOff = settings.defaultRoundOff;
        s.isCash = s.kind.type == QLatin1String("sale") && settings.defaultCashSale;
        s.number = number;
        s.lines = {blank()};
        // The raised revision makes emit() take this state as the new baseline.
        s.formRev += 1;
        emit(std::move(s));
        co_return;
    }
    emit(loaded(std::move(s), *source, converting, converting ? number : source->number));
}

// Turns a stored document into an editable form. Converting starts a new document from an old one,
// so payments, linked money, loyalty points and serial numbers are dropped, and the form's own
// date is kept. Amounts are shown in the document's currency.
InvoiceFormState InvoiceFormCubit::loaded(InvoiceFormState s, const Invoice &doc, bool converting,
                                          const QString &number)
{
    const FirmSettings &settings = s.settings;
    // A currency without a positive rate is not treated as foreign, which also keeps the divisions
    // below away from zero.
    const bool foreign = doc.currencyCode && doc.exchangeRate.value_or(0) > 0;
    const double rate = foreign ? *doc.exchangeRate : 1.0;
    // A figure in the document's own currency: its foreign field where sent, else converted.
    const auto inDoc = [foreign, rate](double figure, std::optional<double> fx) {
        if (!foreign)
            return figure;
        // A stored 8300 at a rate of 83 becomes 100 when no foreign figure was sent.
        return fx ? *fx : roundMoney(figure / rate);
    };

    const QList<PaymentPart> parts = converting ? QList<PaymentPart>() : doc.payments;
    // The first payment fills the received field and the rest become extra rows: 700, 200 and 100
    // give 700 received and two rows. Without a payment list the document's own received figure is
    // used.
    double received = 0;
    if (!parts.isEmpty())
        received = inDoc(parts.first().amount, parts.first().fxAmount);
    else if (!converting)
        received = inDoc(doc.received, doc.fxReceived);
    s.extraParts.clear();
    for (qsizetype i = 1; i < parts.size(); ++i)
        s.extraParts.append(PartDraft {nextKey(), parts[i].mode, parts[i].bankAccountId,
                                       numText(inDoc(parts[i].amount, parts[i].fxAmount))});

    // For a foreign document the linked money is what the other figures leave over: a total of
    // 100, 30 received and a balance of 50 mean 20 is linked.
    if (converting)
        s.linkedAmount = 0;
    else if (foreign)
        s.linkedAmount =
            roundMoney(doc.fxTotal.value_or(0) - doc.fxReceived.value_or(0) - doc.fxBalance.value_or(0));
    else
        s.linkedAmount = doc.linkedAmount;
    // Kept in the stored figures and not divided by the rate. A total of 1000 with 400 received
    // and 10 of TDS leaves 590.
    s.originalUnpaid = converting ? 0 : doc.total - doc.received - doc.tdsAmount - doc.loyaltyAmount;

    DocExtras extras;
    extras.godownId = doc.godownId;
    // A stored discount reloads as its whole per cent when it has one, else as the amount. (A per cent of 0
    // beside an amount means the amount was typed.)
    if (doc.discountAmount == 0) {
        extras.billDiscountIsPct = true;
    } else if (doc.discountPct > 0 && isWhole(doc.discountPct)) {
        extras.billDiscount = numText(doc.discountPct);
        extras.billDiscountIsPct = true;
    } else {
        // A stored 12.5 per cent is not whole, so its amount is loaded instead.
        extras.billDiscount = numText(foreign ? roundMoney(doc.discountAmount / rate) : doc.discountAmount);
        extras.billDiscountIsPct = false;
    }
    for (const InvoiceCharge &charge : doc.charges)
        extras.charges.append(ChargeDraft {
            nextKey(), charge.name, numText(foreign ? roundMoney(charge.amount / rate) : charge.amount)});
    extras.tcsRate = textOrEmpty(doc.tcsRate);
    extras.tdsRate = textOrEmpty(doc.tdsRate);
    extras.loyaltyRedeem = converting ? QString() : textOrEmpty(static_cast<double>(doc.loyaltyRedeemed));
    extras.loyaltyCredit = converting ? 0 : doc.loyaltyRedeemed - doc.loyaltyEarned;
    extras.extrasRev = s.extras.extrasRev + 1;
    s.extras = extras;

    QList<LineDraft> lines;
    for (const InvoiceLine &stored : doc.lines) {
        LineDraft line;
        line.uid = nextKey();
        line.itemId = stored.itemId;
        line.name = stored.name;
        line.unit = stored.unit;
        line.hsnCode = stored.hsnCode;
        line.qty = numText(stored.quantity);
        line.price = numText(inDoc(stored.price, stored.fxPrice));
        line.discountPct = textOrEmpty(stored.discountPct);
        line.discountAmount =
            textOrEmpty(foreign ? roundMoney(stored.discountAmount / rate) : stored.discountAmount);
        // The mode is not read from a field but worked out. For 3 units at 100 with 10 per cent, a
        // stored discount of 30 matches the per cent; 25 does not, so it must have been an amount.
        line.discountByAmount =
            roundMoney(roundMoney(stored.quantity * stored.price) * stored.discountPct / 100)
            != stored.discountAmount;
        line.gstRate = stored.gstRate == 0 ? std::nullopt : std::optional<double>(stored.gstRate);
        line.cessRate = stored.cessRate == 0 ? std::nullopt : std::optional<double>(stored.cessRate);
        line.batchNo = stored.batchNo.value_or(QString());
        line.expiryDate = stored.expiryDate;
        line.mrp = stored.mrp ? numText(*stored.mrp) : QString();
        line.serialNos = converting ? QString() : stored.serialNos.value_or(QString());
        lines.append(line);
    }
    // The form needs at least one row to type in.
    if (lines.isEmpty())
        lines.append(blank());

    // Rounding counts as on when a round-off was stored or the total is whole anyway: 1000 with no
    // round-off turns it on, 999.60 with none leaves it off.
    s.roundOff = doc.roundOff != 0 || isWhole(doc.total);
    // In full means the total less TDS and loyalty: 990 received on a total of 1000 with 10 of TDS
    // qualifies. Both sides are rounded so that tiny floating-point differences do not matter.
    s.receivedInFull = !converting && !doc.isCash && doc.received > 0
        && roundMoney(doc.received) == roundMoney(doc.total - doc.tdsAmount - doc.loyaltyAmount);
    s.paymentMode = !parts.isEmpty() ? parts.first().mode : doc.paymentMode;
    if (s.paymentMode.isEmpty())
        s.paymentMode = QStringLiteral("cash");
    s.bankAccountId =
        converting ? std::nullopt : (!parts.isEmpty() ? parts.first().bankAccountId : doc.bankAccountId);
    if (converting) {
        s.dueDate = settings.dueDatesEnabled
            ? std::optional<QString>(plusDays(s.date, settings.defaultCreditDays))
            : std::nullopt;
        s.dueDateAuto = true;
    } else {
        // An edited document keeps its stored due date. If it has none and due dates are on, one
        // is worked out from the invoice date.
        s.dueDate = doc.dueDate;
        if (!s.dueDate && settings.dueDatesEnabled)
            s.dueDate = plusDays(doc.invoiceDate, settings.defaultCreditDays);
        s.dueDateAuto = false;
    }
    s.shippingAddress = doc.shippingAddress.value_or(QString());
    s.currencyCode = doc.currencyCode;
    s.exchangeRate = doc.exchangeRate ? numText(*doc.exchangeRate) : QString();
    s.isCash = doc.isCash;
    s.partyId = doc.partyId;
    s.partyName = doc.partyName;
    s.phone = doc.phone.value_or(QString());
    s.billingAddress = doc.billingAddress.value_or(QString());
    s.number = number;
    if (!converting)
        s.date = doc.invoiceDate;
    s.stateOfSupply = doc.stateOfSupply;
    s.lines = lines;
    s.pricesIncludeTax = doc.pricesIncludeTax;
    s.received = textOrEmpty(received);
    s.description = doc.description.value_or(QString());
    s.formRev += 1;
    return s;
}

// Renews the lookup lists after a change on the bus. If any request fails, the current lists all
// stay and no error is shown.
QCoro::Task<> InvoiceFormCubit::reloadLookups()
{
    auto self = selfAs<InvoiceFormCubit>();
    Lookups lookups = co_await fetchLookups();
    if (isClosed() || lookups.failure())
        co_return;
    // A refresh in the background is not an edit: a message on show (such as the next number that could
    // not be fetched after a save) stays.
    auto s = state();
    lookups.applyTo(s);
    // A bank payment with no account chosen takes the firm's only account, such as one just added from
    // the editor; a chosen account stays.
    const auto unchosen = [](const std::optional<QString> &id) {
        return !id || id->isEmpty();
    };
    if (unchosen(s.bankAccountId))
        s.bankAccountId = bankAccountForMode(s.paymentMode, s.bankAccountId, s.bankAccounts);
    // Extra payments are handled one by one, since each has its own mode and account.
    for (PartDraft &part : s.extraParts) {
        if (unchosen(part.bankAccountId))
            part.bankAccountId = bankAccountForMode(part.mode, part.bankAccountId, s.bankAccounts);
    }
    // formRev is unchanged, so the baseline stays and the user's edits still count as changes.
    emit(std::move(s));
}

// Returns a new document to its baseline. It refuses, with false, for an edit or a conversion,
// before a load has succeeded and while a save is running.
bool InvoiceFormCubit::startOver()
{
    const InvoiceFormState &now = state();
    if (m_editId || m_convertId || !m_baseline || now.loadStatus != LoadStatus::success
        || now.submitStatus == SubmitStatus::submitting)
        return false;
    // The baseline supplies the fields, but its lookup lists may be older than the current ones,
    // so those are taken from the present state.
    InvoiceFormState fresh = *m_baseline;
    fresh.parties = now.parties;
    fresh.partyKeys = now.partyKeys;
    fresh.items = now.items;
    fresh.itemKeys = now.itemKeys;
    fresh.units = now.units;
    fresh.bankAccounts = now.bankAccounts;
    // Revisions go on from the present state, not from the baseline: with partyRev at 3 now and 0
    // in the baseline, the next is 4, so it cannot repeat an earlier value.
    fresh.formRev = now.formRev + 1;
    fresh.partyRev = now.partyRev + 1;
    fresh.extras.extrasRev = now.extras.extrasRev + 1;
    // Counters the screen reacts to stay where they are; the outcome of an earlier save is gone.
    fresh.creditPrompt = now.creditPrompt;
    fresh.pendingAndNew = false;
    fresh.printAfterSave = false;
    fresh.submitStatus = SubmitStatus::idle;
    fresh.result = InvoiceFormResult::none;
    fresh.savedId.reset();
    fresh.error.reset();
    fresh.issue.reset();
    emit(std::move(fresh));
    return true;
}

// Passes through field checks, the credit limit and the request, in that order. Nothing is sent if
// either of the first two stops it.
QCoro::Task<> InvoiceFormCubit::save(bool andNew, bool andPrint, bool overLimitConfirmed)
{
    auto self = selfAs<InvoiceFormCubit>();
    if (state().submitStatus == SubmitStatus::submitting)
        co_return;

    if (const std::optional<FormIssue> issue = firstIssue()) {
        auto s = state();
        s.submitStatus = SubmitStatus::failure;
        s.result = InvoiceFormResult::none;
        s.error = issue->message;
        s.issue = issue;
        emit(std::move(s));
        co_return;
    }
    if (const std::optional<QString> warning = state().creditLimitWarning()) {
        auto s = state();
        s.error.reset();
        s.issue.reset();
        // A blocking limit ends the save even when overLimitConfirmed is true; confirmation helps
        // only where the limit merely warns.
        if (state().creditLimitBlocks()) {
            s.submitStatus = SubmitStatus::failure;
            s.result = InvoiceFormResult::none;
            s.error = *warning + QStringLiteral(" Take a payment first or raise the limit.");
            emit(std::move(s));
            co_return;
        }
        if (!overLimitConfirmed) {
            // Raising the counter asks for confirmation, and the two flags keep what kind of save
            // was wanted. A further call with overLimitConfirmed set passes this point.
            s.creditPrompt += 1;
            s.pendingAndNew = andNew;
            s.printAfterSave = andPrint;
            s.submitStatus = SubmitStatus::idle;
            emit(std::move(s));
            co_return;
        }
    }

    auto busy = state();
    busy.error.reset();
    busy.issue.reset();
    // Emitted before the request starts, so a second call to save() returns at its first check.
    busy.submitStatus = SubmitStatus::submitting;
    busy.result = InvoiceFormResult::none;
    busy.printAfterSave = andPrint;
    emit(std::move(busy));

    // Built once before the wait, so edits made while the request runs are not part of it. It also
    // has to live until the task ends, as the lambda refers to it.
    const QJsonObject document = body();
    auto saveTask = request([this, &document] { return m_repos.invoices->save(m_editId, document); });
    ApiResult<Invoice> saved = co_await attempt(std::move(saveTask));
    if (isClosed())
        co_return;
    if (!saved) {
        // The form's content stays as it was, so the user can correct it and try again.
        auto failed = state();
        failed.submitStatus = SubmitStatus::failure;
        failed.error = saved.message();
        emit(std::move(failed));
        co_return;
    }
    if (!andNew) {
        auto done = state();
        done.submitStatus = SubmitStatus::success;
        done.result = InvoiceFormResult::saved;
        done.savedId = saved->id;
        emit(std::move(done));
        co_return;
    }

    // The document is stored whatever happens next: the form is cleared for the next one even when the next
    // number cannot be fetched, so that saving again cannot record the same document twice.
    std::optional<QString> numberError;
    QString number;
    // Purchases get no number here, and firstIssue() does not ask for one either.
    if (state().kind.type != QLatin1String("purchase")) {
        auto numberTask = request([this] { return m_repos.invoices->nextNumber(state().kind.type); });
        ApiResult<QString> next = co_await attempt(std::move(numberTask));
        if (isClosed())
            co_return;
        if (next)
            number = next.value();
        else
            numberError = next.message();
    }
    // Read after the last wait, so it is the current state; the reference must not be used once
    // emit() has replaced it.
    const InvoiceFormState &was = state();
    // Starts from defaults and copies what carries over, such as the lists, settings, date and
    // store. Party, payments, currency and description are not copied and so begin afresh.
    InvoiceFormState fresh;
    fresh.kind = was.kind;
    fresh.parties = was.parties;
    fresh.partyKeys = was.partyKeys;
    fresh.items = was.items;
    fresh.itemKeys = was.itemKeys;
    fresh.units = was.units;
    fresh.bankAccounts = was.bankAccounts;
    fresh.currencies = was.currencies;
    fresh.godowns = was.godowns;
    fresh.settings = was.settings;
    fresh.firmState = was.firmState;
    fresh.gstEnabled = was.gstEnabled;
    fresh.isCash = was.isCash;
    fresh.date = was.date;
    fresh.pricesIncludeTax = was.pricesIncludeTax;
    fresh.roundOff = was.roundOff;
    fresh.loadStatus = LoadStatus::success;
    fresh.number = number;
    fresh.lines = {blank()};
    fresh.dueDate = was.settings.dueDatesEnabled
        ? std::optional<QString>(plusDays(was.date, was.settings.defaultCreditDays))
        : std::nullopt;
    fresh.dueDateAuto = true;
    fresh.extras.godownId = was.extras.godownId;
    fresh.extras.extrasRev = was.extras.extrasRev + 1;
    fresh.formRev = was.formRev + 1;
    fresh.submitStatus = SubmitStatus::success;
    fresh.result = InvoiceFormResult::savedAndNew;
    fresh.savedId = saved->id;
    // If the number could not be fetched, the form shows the message with an empty number field.
    // For kinds that need a number, firstIssue() then holds back the next save until one is
    // entered.
    fresh.error = numberError;
    // The fresh form is a new document: it neither converts the source nor overwrites the edited one.
    m_convertId.reset();
    m_editId.reset();
    emit(std::move(fresh));
}

} // namespace orvane

#include "moc_invoice_form_cubit.cpp"
