/*
 * Holds the state of the expense form, from loading through editing to saving. load() gathers the
 * lists, the firm's GST settings and, for an edit, the expense itself, and turns them into text
 * drafts. User edits then pass through change(), which copies the state, alters the copy and emits
 * it. save() checks the state, builds the JSON body and either finishes or starts a fresh form.
 * The state's formRev marks each newly filled form, and emit() uses it to remember what unsaved
 * changes are measured against.
 */
#include "features/expenses/expense_form_cubit.h"

#include "core/api_result.h"
#include "core/await_all.h"
#include "data/models/firm.h"
#include "data/models/gst.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/firm_repository.h"
#include "shared/format.h"
#include "shared/split_parts_json.h"

#include <QDate>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Writes an explicit JSON null, so the key is present in the body even without a value.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

ExpenseFormState firstState(std::optional<QString> categoryId, QString today)
{
    ExpenseFormState s;
    s.categoryId = std::move(categoryId);
    // A given day replaces the system clock, which keeps the starting date predictable.
    s.date = today.isEmpty() ? isoDate(QDate::currentDate()) : std::move(today);
    return s;
}

// No id counts as not found.
bool hasCategory(const QList<ExpenseCategory> &categories, const std::optional<QString> &id)
{
    return id && std::any_of(categories.cbegin(), categories.cend(), [&](const ExpenseCategory &c) {
               return c.id == *id;
           });
}

bool isStateCode(const QString &code)
{
    const QList<GstState> &states = gstStateCodes();
    return std::any_of(states.cbegin(), states.cend(), [&](const GstState &s) { return s.code == code; });
}

} // namespace

ExpenseFormCubit::ExpenseFormCubit(ExpensesRepository &expenses, CashBankRepository &cashBank, ChangeBus &bus,
                                   std::optional<QString> categoryId, std::optional<QString> expenseId,
                                   FirmRepository *firm, QString today)
    : Cubit(firstState(std::move(categoryId), std::move(today)))
    , m_expenses(&expenses)
    , m_cashBank(&cashBank)
    , m_firm(firm)
    , m_expenseId(std::move(expenseId))
{
    // Any change to expenses fetches the lists again. The task is not waited for; reloadLists()
    // deals with failure and closing itself.
    m_subscription = bus.on({DataTopic::expenses}, this, [this](DataTopic) {
        auto task = reloadLists();
        Q_UNUSED(task);
    });
}

void ExpenseFormCubit::onClose()
{
    QObject::disconnect(m_subscription);
}

ExpenseLineDraft ExpenseFormCubit::blankLine()
{
    ExpenseLineDraft line;
    // Lines and payment parts draw from the same counter, so an id is not used twice within one
    // form, even after a removal.
    line.id = m_counter++;
    return line;
}

void ExpenseFormCubit::emit(ExpenseFormState next)
{
    // The baseline moves only when a loaded state has a new formRev, as after load() or a save
    // that starts a new form. Edits and list reloads keep the number, so hasChanges() goes on
    // comparing with the form as it was first filled.
    if (!isClosed() && next.loadStatus == LoadStatus::success
        && (!m_baseline || m_baseline->formRev != next.formRev))
        m_baseline = next;
    Cubit::emit(std::move(next));
}

bool ExpenseFormCubit::hasChanges() const
{
    // Before the first successful load there is no baseline, and so there are no changes.
    return m_baseline && state().formDiffers(*m_baseline);
}

QCoro::Task<> ExpenseFormCubit::load()
{
    auto self = selfAs<ExpenseFormCubit>();
    ExpenseFormState loading = state();
    loading.loadStatus = LoadStatus::loading;
    loading.error.reset();
    loading.issue.reset();
    emit(std::move(loading));

    // Shared by every step of the load. The form may have closed during the wait, in which case
    // nothing is emitted.
    const auto fail = [this](const QString &message) {
        if (isClosed())
            return;
        ExpenseFormState failed = state();
        failed.loadStatus = LoadStatus::failure;
        failed.error = message;
        failed.issue.reset();
        emit(std::move(failed));
    };

    auto pendingCategories = request(&ExpensesRepository::categories, m_expenses);
    auto pendingAccounts = request(&CashBankRepository::accounts, m_cashBank);
    auto pendingItems = request(&ExpensesRepository::itemDefs, m_expenses);
    // The three lists are waited for together, and if one of them fails the whole load fails.
    auto pendingAll =
        awaitAll(std::move(pendingCategories), std::move(pendingAccounts), std::move(pendingItems));
    ApiResult<std::tuple<QList<ExpenseCategory>, QList<BankAccount>, QList<ExpenseItemDef>>> lists =
        co_await attempt(std::move(pendingAll));
    if (!lists) {
        fail(lists.message());
        co_return;
    }
    auto [categories, accounts, itemDefs] = std::move(lists.value());

    bool firmGst = false;
    QString firmState;
    // Without a firm repository GST counts as off for the firm and its state code is empty.
    if (m_firm) {
        auto pendingFirm = request(&FirmRepository::get, m_firm);
        ApiResult<Firm> firm = co_await attempt(std::move(pendingFirm));
        if (!firm) {
            fail(firm.message());
            co_return;
        }
        firmGst = firm.value().settings.gstEnabled;
        firmState = firm.value().stateCode.value_or(QString());
    }

    std::optional<Expense> expense;
    if (m_expenseId) {
        auto pendingExpense = request(&ExpensesRepository::get, m_expenses, *m_expenseId);
        ApiResult<Expense> read = co_await attempt(std::move(pendingExpense));
        if (!read) {
            fail(read.message());
            co_return;
        }
        expense = std::move(read.value());
    }
    if (isClosed())
        co_return;

    // Taken after the waits and not from the copy made at the start, so whatever changed in the
    // meantime is kept unless it is set below.
    ExpenseFormState next = state();
    next.categories = std::move(categories);
    next.bankAccounts = std::move(accounts);
    next.itemDefs = std::move(itemDefs);
    next.firmState = firmState;
    if (!expense) {
        // A preset category that is no longer in the list is dropped, so the form does not hold a
        // choice the user cannot see.
        if (!hasCategory(next.categories, next.categoryId))
            next.categoryId.reset();
        next.lines = {blankLine()};
        next.gstEnabled = firmGst;
    } else {
        const Expense &e = *expense;
        // An expense that carries tax keeps its GST fields even when the firm has GST switched off
        // now.
        next.gstEnabled = firmGst || e.taxAmount > 0;
        next.pricesIncludeTax = e.pricesIncludeTax;
        next.bankAccountId = e.bankAccountId;
        // An empty category id becomes no value, which bodyOf() sends as null.
        next.categoryId = e.categoryId.isEmpty() ? std::nullopt : std::optional<QString>(e.categoryId);
        next.number = e.number.value_or(QString());
        next.date = e.expenseDate;
        next.lines.clear();
        for (const ExpenseLine &l : e.lines) {
            ExpenseLineDraft draft;
            draft.id = m_counter++;
            draft.name = l.name;
            draft.qty = numText(l.quantity);
            draft.price = numText(l.price);
            // A stored rate of 0 is treated as no rate, so bodyOf() leaves gstRate out for that
            // line.
            draft.gstRate = l.gstRate == 0 ? std::nullopt : std::optional<double>(l.gstRate);
            next.lines << draft;
        }
        // A whole total also counts as rounded: 118.00 with no round-off switches it on, while
        // 118.40 with none leaves it off.
        next.roundOff = e.roundOff != 0 || e.total == std::round(e.total);
        next.paymentMode = e.payments.isEmpty() ? e.paymentMode : e.payments.first().mode;
        next.extraParts.clear();
        // Starts at 1 because the first payment is the main one. Its amount is not kept in the
        // draft; bodyOf() works it out again as the total less the extra parts.
        for (qsizetype i = 1; i < e.payments.size(); ++i) {
            const PaymentPart &p = e.payments.at(i);
            next.extraParts << PartDraft {m_counter++, p.mode, p.bankAccountId, numText(p.amount)};
        }
        next.description = e.description.value_or(QString());
        next.supplierGstin = e.supplierGstin.value_or(QString());
        next.supplierState = e.supplierState;
    }
    next.loadStatus = LoadStatus::success;
    // The new number makes emit() take this filled form as the baseline, so it opens without
    // unsaved changes.
    ++next.formRev;
    next.error.reset();
    next.issue.reset();
    emit(std::move(next));
}

// Refreshes only categories and item definitions and leaves the user's entries alone. It does not
// touch the load status, so the form stays usable meanwhile.
QCoro::Task<> ExpenseFormCubit::reloadLists()
{
    auto self = selfAs<ExpenseFormCubit>();
    auto pendingCategories = request(&ExpensesRepository::categories, m_expenses);
    auto pendingItems = request(&ExpensesRepository::itemDefs, m_expenses);
    auto pendingBoth = awaitAll(std::move(pendingCategories), std::move(pendingItems));
    ApiResult<std::tuple<QList<ExpenseCategory>, QList<ExpenseItemDef>>> both =
        co_await attempt(std::move(pendingBoth));
    // A failed refresh is silent, and the lists already on show stay.
    if (!both || isClosed())
        co_return;
    auto [categories, itemDefs] = std::move(both.value());
    // Read after the wait, so anything typed while the lists were on their way is not overwritten.
    ExpenseFormState next = state();
    next.categories = std::move(categories);
    next.itemDefs = std::move(itemDefs);
    // A reload is no user change: the problem on show stays.
    emit(std::move(next));
}

// The common path for user edits. It clears the problem on show even when the edit altered
// nothing, because the message belonged to the last attempt to save.
void ExpenseFormCubit::change(const std::function<void(ExpenseFormState &)> &edit)
{
    ExpenseFormState next = state();
    edit(next);
    next.error.reset();
    next.issue.reset();
    emit(std::move(next));
}

void ExpenseFormCubit::changePayment(std::function<void(ExpenseFormState &)> edit)
{
    change(edit);
}

// Gives a key for a new payment part from the counter the lines use too.
int ExpenseFormCubit::newPartKey()
{
    return m_counter++;
}

// An id that is not in the list edits no line, yet the state is still emitted with its error
// cleared.
void ExpenseFormCubit::changeLine(int id, const std::function<void(ExpenseLineDraft &)> &edit)
{
    change([&](ExpenseFormState &s) {
        for (ExpenseLineDraft &line : s.lines) {
            if (line.id == id)
                edit(line);
        }
    });
}

void ExpenseFormCubit::categoryChanged(const std::optional<QString> &id)
{
    change([&](ExpenseFormState &s) { s.categoryId = id; });
}

void ExpenseFormCubit::numberChanged(const QString &text)
{
    change([&](ExpenseFormState &s) { s.number = text; });
}

void ExpenseFormCubit::dateChanged(const QString &iso)
{
    change([&](ExpenseFormState &s) { s.date = iso; });
}

void ExpenseFormCubit::addLine()
{
    ExpenseLineDraft line = blankLine();
    change([&](ExpenseFormState &s) { s.lines << line; });
}

void ExpenseFormCubit::removeLine(int id)
{
    // Decides before the edit whether the only line is about to go. The form then gets a blank
    // line in its place and is never left without one, while an unknown id uses up no line id.
    const bool known = std::any_of(state().lines.cbegin(), state().lines.cend(),
                                   [id](const ExpenseLineDraft &l) { return l.id == id; });
    const bool last = known && state().lines.size() == 1;
    std::optional<ExpenseLineDraft> fresh;
    if (last)
        fresh = blankLine();
    change([&](ExpenseFormState &s) {
        s.lines.removeIf([id](const ExpenseLineDraft &l) { return l.id == id; });
        if (s.lines.isEmpty() && fresh)
            s.lines << *fresh;
    });
}

void ExpenseFormCubit::lineNameChanged(int id, const QString &text)
{
    changeLine(id, [&](ExpenseLineDraft &l) { l.name = text; });
}

void ExpenseFormCubit::lineQtyChanged(int id, const QString &text)
{
    changeLine(id, [&](ExpenseLineDraft &l) { l.qty = text; });
}

void ExpenseFormCubit::linePriceChanged(int id, const QString &text)
{
    changeLine(id, [&](ExpenseLineDraft &l) { l.price = text; });
}

void ExpenseFormCubit::lineGstRateChanged(int id, std::optional<double> rate)
{
    changeLine(id, [&](ExpenseLineDraft &l) { l.gstRate = rate; });
}

void ExpenseFormCubit::itemDefSelected(int id, const ExpenseItemDef &def)
{
    const QList<ExpenseLineDraft> &lines = state().lines;
    // Choosing an item in the last line adds a blank line below it, ready for the next item. In an
    // earlier line nothing is added.
    const bool isLast = !lines.isEmpty() && lines.last().id == id;
    std::optional<ExpenseLineDraft> appended;
    if (isLast)
        appended = blankLine();
    change([&](ExpenseFormState &s) {
        for (ExpenseLineDraft &l : s.lines) {
            if (l.id != id)
                continue;
            l.name = def.name;
            // A quantity already typed is kept; only an empty one becomes 1.
            if (l.qty.trimmed().isEmpty())
                l.qty = u"1"_s;
            // An item without a price does not wipe out the one the user typed.
            if (def.price != 0)
                l.price = numText(def.price);
            // With GST off the rate is cleared, whatever the item definition says.
            l.gstRate = s.gstEnabled ? def.gstRate : std::nullopt;
            // Marks that the line's texts were replaced from outside its fields. The handlers for
            // typed text leave rev alone.
            ++l.rev;
        }
        if (appended)
            s.lines << *appended;
    });
}

void ExpenseFormCubit::pricesIncludeTaxChanged(bool flag)
{
    change([&](ExpenseFormState &s) { s.pricesIncludeTax = flag; });
}

void ExpenseFormCubit::roundOffToggled(bool flag)
{
    change([&](ExpenseFormState &s) { s.roundOff = flag; });
}

void ExpenseFormCubit::descriptionChanged(const QString &text)
{
    change([&](ExpenseFormState &s) { s.description = text; });
}

void ExpenseFormCubit::supplierStateChanged(const std::optional<QString> &code)
{
    change([&](ExpenseFormState &s) { s.supplierState = code; });
}

void ExpenseFormCubit::supplierGstinChanged(const QString &text)
{
    change([&](ExpenseFormState &s) {
        s.supplierGstin = text.trimmed().toUpper();
        // A GSTIN starts with its two-digit state code, so 27 at the front selects state 27 if the
        // code list has it. A shorter or unknown start leaves the chosen state as it is.
        const QString prefix = s.supplierGstin.left(2);
        if (prefix.size() == 2 && isStateCode(prefix))
            s.supplierState = prefix;
    });
}

// Turns the text drafts into the request body. It reads nothing but the state it is given, so
// save() can pass the exact copy it has just checked.
QJsonObject ExpenseFormCubit::bodyOf(const ExpenseFormState &s)
{
    QJsonObject body;
    body.insert(u"categoryId"_s, orNull(s.categoryId));
    body.insert(u"number"_s, s.number.trimmed());
    body.insert(u"expenseDate"_s, s.date);
    body.insert(u"roundOff"_s, s.roundOff);
    body.insert(u"pricesIncludeTax"_s, s.pricesIncludeTax);
    body.insert(u"paymentMode"_s, s.paymentMode);
    body.insert(u"bankAccountId"_s, orNull(s.bankAccountId));
    // Sent only for a split payment. With a total of 1000 and extra parts of 300, the main mode
    // gets the remaining 700, rounded as money.
    if (!s.extraParts.isEmpty()) {
        body.insert(u"payments"_s,
                    splitPartsJson(s.paymentMode, s.bankAccountId,
                                   roundMoney(s.total() - s.extraPartsTotal()), s.extraParts));
    }
    body.insert(u"description"_s, s.description.trimmed());
    body.insert(u"supplierState"_s, orNull(s.supplierState));
    body.insert(u"supplierGstin"_s, s.supplierGstin.trimmed());
    QJsonArray lines;
    for (const ExpenseLineDraft &l : s.lines) {
        // Skips lines left empty, such as the spare one that itemDefSelected() adds at the end.
        if (l.isBlank())
            continue;
        QJsonObject line {{u"name"_s, l.name.trimmed()},
                          {u"quantity"_s, parseNum(l.qty).value_or(0)},
                          {u"price"_s, parseNum(l.price).value_or(0)}};
        if (l.gstRate)
            line.insert(u"gstRate"_s, *l.gstRate);
        lines.append(line);
    }
    body.insert(u"lines"_s, lines);
    return body;
}

QCoro::Task<> ExpenseFormCubit::save(bool andNew)
{
    auto self = selfAs<ExpenseFormCubit>();
    // A second call while one is under way does nothing, so a double press does not save twice.
    if (state().submitStatus == SubmitStatus::submitting)
        co_return;
    // The first problem found stops the save before any request is made; the issue goes into the
    // state together with its message.
    if (const std::optional<FormIssue> issue = state().firstIssue()) {
        ExpenseFormState failed = state();
        failed.submitStatus = SubmitStatus::failure;
        failed.result = ExpenseFormResult::none;
        failed.error = issue->message;
        failed.issue = issue;
        emit(std::move(failed));
        co_return;
    }
    ExpenseFormState started = state();
    started.submitStatus = SubmitStatus::submitting;
    started.result = ExpenseFormResult::none;
    started.error.reset();
    started.issue.reset();
    emit(started);

    // The body comes from the copy made at the start, so edits made while the request runs are not
    // part of it.
    auto pending = request(&ExpensesRepository::save, m_expenses, m_expenseId, bodyOf(started));
    ApiResult<Expense> saved = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    if (!saved) {
        // Built on the current state, so a failed save keeps everything the user has entered,
        // including edits made during the wait.
        ExpenseFormState failed = state();
        failed.submitStatus = SubmitStatus::failure;
        failed.error = saved.message();
        failed.issue.reset();
        emit(std::move(failed));
        co_return;
    }
    if (!andNew) {
        ExpenseFormState done = state();
        done.submitStatus = SubmitStatus::success;
        done.result = ExpenseFormResult::saved;
        done.savedId = saved.value().id;
        done.error.reset();
        done.issue.reset();
        emit(std::move(done));
        co_return;
    }
    // Starts from a default state and carries over only what tends to repeat, such as category,
    // date and payment mode. Number, description, supplier and extra parts begin anew.
    ExpenseFormState fresh;
    fresh.loadStatus = LoadStatus::success;
    // These two lists come from the current state, since reloadLists() may have replaced them
    // while the save was running.
    fresh.categories = state().categories;
    fresh.itemDefs = state().itemDefs;
    fresh.bankAccounts = started.bankAccounts;
    fresh.bankAccountId = started.bankAccountId;
    fresh.categoryId = started.categoryId;
    fresh.date = started.date;
    fresh.gstEnabled = started.gstEnabled;
    fresh.firmState = started.firmState;
    fresh.pricesIncludeTax = started.pricesIncludeTax;
    fresh.paymentMode = started.paymentMode;
    fresh.lines = {blankLine()};
    // One higher than before, so emit() takes the fresh form as its baseline and hasChanges() does
    // not report the entries just saved.
    fresh.formRev = started.formRev + 1;
    fresh.submitStatus = SubmitStatus::success;
    fresh.result = ExpenseFormResult::savedAndNew;
    fresh.savedId = saved.value().id;
    emit(std::move(fresh));
}

} // namespace orvane

#include "moc_expense_form_cubit.cpp"
