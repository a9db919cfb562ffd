#include "features/pos/pos_cubit.h"

#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/api_result.h"
#include "core/pending_save.h"
#include "data/models/json_reader.h"
#include "data/models/payment_modes.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "shared/format.h"

#include <QDate>
#include <QJsonArray>
#include <QThread>

#include <QCoroTimer>

#include <atomic>
#include <chrono>
#include <exception>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// What makes one bill: a change of any of it asks for a new idempotency key.
bool sameBill(const PosState &a, const PosState &b)
{
    return a.cart == b.cart && a.customerName == b.customerName && a.paymentMode == b.paymentMode
        && a.bankAccountId == b.bankAccountId && a.extraParts == b.extraParts;
}

QJsonValue optText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue optNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

PosCubit::PosCubit(InvoicesRepository &invoices, ItemsRepository &items, CashBankRepository &cashBank,
                   ChangeBus &bus, QObject *parent)
    : Cubit<PosState>(PosState {}, parent)
    , m_invoices(&invoices)
    , m_items(&items)
    , m_cashBank(&cashBank)
{
    m_subscription = bus.on({DataTopic::items, DataTopic::accounts}, this, [this](DataTopic) {
        auto task = load();
        Q_UNUSED(task);
    });
}

void PosCubit::onClose()
{
    QObject::disconnect(m_subscription);
}

void PosCubit::changePayment(std::function<void(PosState &)> change)
{
    changeBill(std::move(change));
}

int PosCubit::newPartKey()
{
    return m_nextPartKey++;
}

PosState PosCubit::edited() const
{
    PosState next = state();
    next.error.reset();
    return next;
}

void PosCubit::changeBill(std::function<void(PosState &)> change)
{
    // The bill being sent stays as sent until its answer is in: its cart is what a success clears, and its
    // key is what a retry goes out under.
    if (state().sending())
        return;
    PosState next = edited();
    change(next);
    // A kept bill emptied while a next one waits is given up: the next bill takes its place.
    if (next.cart.isEmpty() && (!next.nextCart.isEmpty() || next.nextCustomerName)) {
        next.cart = std::exchange(next.nextCart, {});
        next.customerName = std::exchange(next.nextCustomerName, std::nullopt).value_or(QString());
    }
    if (!sameBill(next, state())) {
        m_billKey.reset();
        m_billNumber.reset();
    }
    emit(std::move(next));
}

void PosCubit::setQty(const Item &item, int quantity)
{
    changeBill([&item, quantity](PosState &bill) { bill.cart = withQuantity(bill.cart, item, quantity); });
}

QCoro::Task<> PosCubit::warmNumber()
{
    // Only for its side effect: the answer now lies in the cache, so an offline bill still gets a number.
    auto pending = request(&InvoicesRepository::nextNumber, m_invoices, u"sale"_s);
    ApiResult<QString> ignored = co_await attempt(std::move(pending));
    Q_UNUSED(ignored);
}

namespace {

// The tiles mapped and shown before the rest of a long list: more than a screen holds.
constexpr qsizetype kFirstScreen = 200;

// The whole list and its search keys, read and mapped away from the screen's thread.
struct MapJob
{
    QByteArray answer;
    std::atomic_bool done = false;
    QList<Item> items;
    std::shared_ptr<const PosSearchIndex> index;
    std::exception_ptr failure;
};

} // namespace

QCoro::Task<> PosCubit::load()
{
    auto self = selfAs<PosCubit>();
    if (isClosed())
        co_return;
    // The three requests leave together; each is awaited after all have started.
    auto itemsTask = attempt(request(&ItemsRepository::listText, m_items, u"all"_s));
    auto accountsTask = attempt(request(&CashBankRepository::accounts, m_cashBank));
    auto warmTask = warmNumber();
    ApiResult<QByteArray> answer = co_await std::move(itemsTask);
    ApiResult<QList<BankAccount>> accounts = co_await std::move(accountsTask);
    co_await std::move(warmTask);
    if (isClosed())
        co_return;
    const QList<Item> before = state().items;
    std::optional<QString> problem;
    if (!answer)
        problem = answer.message();
    else if (!accounts)
        problem = accounts.message();
    bool shownPart = false;
    // A long list's first screen of tiles is read from the head of the answer and shown at once; the whole
    // answer is read and mapped away from the screen's thread and the whole list follows, in its place.
    QList<Item> items;
    std::shared_ptr<const PosSearchIndex> index;
    bool whole = true;
    if (!problem) {
        try {
            PosItemsHead head = readItemsHead(answer.value(), kFirstScreen);
            items = std::move(head.items);
            whole = head.whole;
        } catch (...) {
            problem = ApiException::from(std::current_exception()).message();
        }
    }
    if (!problem && !whole) {
        PosState shown = edited();
        shown.loadStatus = LoadStatus::success;
        shown.items = items;
        shown.itemsWhole = false;
        shown.index = PosSearchIndex::of(shown.items);
        shown.bankAccounts = accounts.value();
        emit(std::move(shown));
        shownPart = true;

        auto job = std::make_shared<MapJob>();
        job->answer = answer.value();
        QThread *thread = QThread::create([job] {
            try {
                PosItemsRead read = readItems(job->answer);
                job->items = std::move(read.items);
                job->index = std::move(read.index);
            } catch (...) {
                job->failure = std::current_exception();
            }
            job->done = true;
        });
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
        while (!job->done)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (isClosed())
            co_return;
        if (job->failure) {
            problem = ApiException::from(job->failure).message();
        } else {
            items = std::move(job->items);
            index = std::move(job->index);
        }
    }
    if (problem) {
        // A reload that fails keeps the till working on what it had, silently; a first screen shown goes.
        PosState next = edited();
        next.itemsWhole = true;
        if (shownPart) {
            next.items = before;
            next.index = PosSearchIndex::of(next.items);
        }
        if (!before.isEmpty()) {
            if (shownPart)
                emit(std::move(next));
            co_return;
        }
        next.loadStatus = LoadStatus::failure;
        next.error = problem;
        emit(std::move(next));
        co_return;
    }
    PosState next = edited();
    next.loadStatus = LoadStatus::success;
    next.items = std::move(items);
    next.itemsWhole = true;
    next.index = index ? std::move(index) : PosSearchIndex::of(next.items);
    next.bankAccounts = std::move(accounts.value());
    // A bank payment with no account chosen takes the firm's only account, such as one just added from the
    // till; a chosen account stays, and a bill being sent is left as it is.
    if (state().submitStatus != SubmitStatus::submitting) {
        const auto unchosen = [](const std::optional<QString> &id) {
            return !id || id->isEmpty();
        };
        if (unchosen(next.bankAccountId))
            next.bankAccountId = bankAccountForMode(next.paymentMode, next.bankAccountId, next.bankAccounts);
        for (PartDraft &part : next.extraParts) {
            if (unchosen(part.bankAccountId))
                part.bankAccountId = bankAccountForMode(part.mode, part.bankAccountId, next.bankAccounts);
        }
        if (!sameBill(next, state()))
            m_billKey.reset();
    }
    emit(std::move(next));
}

void PosCubit::searchChanged(const QString &text)
{
    PosState next = edited();
    next.search = text;
    emit(std::move(next));
}

void PosCubit::add(const Item &item)
{
    if (state().forNextBill()) {
        PosState next = edited();
        next.nextCart = withQuantity(next.nextCart, item, quantityIn(next.nextCart, item.id) + 1);
        emit(std::move(next));
        return;
    }
    setQty(item, state().quantityOf(item.id) + 1);
}

void PosCubit::changeQty(const Item &item, int step)
{
    setQty(item, state().quantityOf(item.id) + step);
}

void PosCubit::clear()
{
    changeBill([](PosState &bill) { bill.cart.clear(); });
}

void PosCubit::customerNameChanged(const QString &text)
{
    if (state().customerForNextBill()) {
        PosState next = edited();
        next.nextCustomerName = text;
        emit(std::move(next));
        return;
    }
    changeBill([text](PosState &bill) { bill.customerName = text; });
}

std::optional<QString> PosCubit::firstIssue() const
{
    const PosState &s = state();
    if (s.cart.isEmpty())
        return u"Add at least one item to the bill."_s;
    if (auto problem = bankAccountProblem(s.paymentMode, s.bankAccountId, s.bankAccounts))
        return problem;
    for (const PartDraft &part : s.extraParts) {
        if (part.value() <= 0)
            return u"Enter the amount of each payment type, or remove the empty one."_s;
        if (auto problem = bankAccountProblem(part.mode, part.bankAccountId, s.bankAccounts))
            return problem;
    }
    if (!s.extraParts.isEmpty() && s.extraPartsTotal() >= s.total())
        return u"The other payment types add up to the whole bill; remove one or lower them."_s;
    return std::nullopt;
}

QString PosCubit::label(const QString &number) const
{
    const qsizetype lines = state().cart.size();
    return u"POS bill "_s + number + u" · "_s + QString::number(lines) + u" "_s
        + (lines == 1 ? u"item"_s : u"items"_s) + u" · "_s + money(state().total());
}

QJsonObject PosCubit::body(const QString &number, const QString &date) const
{
    const PosState &s = state();
    QJsonObject body;
    body.insert(u"type"_s, u"sale"_s);
    body.insert(u"number"_s, number);
    body.insert(u"invoiceDate"_s, date);
    body.insert(u"isCash"_s, true);
    body.insert(u"partyName"_s, s.customerName.trimmed());
    body.insert(u"pricesIncludeTax"_s, true);
    body.insert(u"roundOff"_s, true);
    body.insert(u"paymentMode"_s, s.paymentMode);
    body.insert(u"bankAccountId"_s, optText(s.bankAccountId));
    if (!s.extraParts.isEmpty()) {
        QJsonArray payments;
        payments.append(QJsonObject {
            {u"mode"_s, s.paymentMode},
            {u"bankAccountId"_s, optText(s.bankAccountId)},
            {u"amount"_s, std::round((s.total() - s.extraPartsTotal()) * 100) / 100},
        });
        for (const PartDraft &part : s.extraParts) {
            payments.append(QJsonObject {
                {u"mode"_s, part.mode},
                {u"bankAccountId"_s, optText(part.bankAccountId)},
                {u"amount"_s, part.value()},
            });
        }
        body.insert(u"payments"_s, payments);
    }
    QJsonArray lines;
    for (const CartLine &line : s.cart) {
        lines.append(QJsonObject {
            {u"itemId"_s, line.item.id},
            {u"name"_s, line.item.name},
            {u"quantity"_s, line.quantity},
            {u"unit"_s, optText(line.item.unit)},
            {u"price"_s, line.unitPrice()},
            {u"discountAmount"_s, line.discount()},
            {u"gstRate"_s, optNumber(line.item.gstRate)},
            {u"hsnCode"_s, optText(line.item.hsnCode)},
        });
    }
    body.insert(u"lines"_s, lines);
    return body;
}

QCoro::Task<> PosCubit::save(bool printAfterSave)
{
    if (state().submitStatus == SubmitStatus::submitting)
        co_return;
    auto self = selfAs<PosCubit>();
    if (std::optional<QString> issue = firstIssue()) {
        PosState failed = edited();
        failed.submitStatus = SubmitStatus::failure;
        failed.error = issue;
        emit(std::move(failed));
        co_return;
    }
    PosState submitting = edited();
    submitting.submitStatus = SubmitStatus::submitting;
    emit(std::move(submitting));
    // Every attempt of this bill goes out under the key of its first.
    if (!m_billKey)
        m_billKey = newIdempotencyKey();
    const QString key = *m_billKey;

    // The post is not tied to the holder: a bill in flight when the till is left still reaches the server
    // (or the device's queue); only its outcome is dropped.
    std::optional<std::pair<QString, QString>> sent = m_billNumber;
    std::optional<ApiException> failure;
    if (!sent) {
        ApiResult<QString> number = co_await attempt(m_invoices->nextNumber(u"sale"_s));
        if (number)
            sent = std::pair(*number, QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        else
            failure = number.error();
    }
    std::optional<Invoice> saved;
    bool queued = false;
    if (sent) {
        if (!isClosed())
            m_billNumber = sent;
        const QJsonObject payload = body(sent->first, sent->second);
        const QString name = label(sent->first);
        std::exception_ptr thrown;
        try {
            saved = co_await m_invoices->saveQueued(payload, name, key);
        } catch (const QueuedOffline &) {
            queued = true;
        } catch (...) {
            thrown = std::current_exception();
        }
        if (thrown) {
            failure = ApiException::from(thrown);
            // Refused for its number: the next attempt asks for a fresh one.
            if (!isClosed() && failure->code() == u"number_taken"_s)
                m_billNumber.reset();
        }
    }
    if (isClosed())
        co_return;
    PosState next = edited();
    if (failure) {
        // The bill stays exactly as it was sent, to be tried again under its key; what was scanned or typed
        // meanwhile stays the next customer's.
        next.submitStatus = SubmitStatus::failure;
        next.error = failure->message();
        if (next.nextCart.isEmpty() && next.nextCustomerName.value_or(QString()).trimmed().isEmpty())
            next.nextCustomerName.reset(); // nothing of a next bill was begun
        emit(std::move(next));
        co_return;
    }
    QList<CartLine> nextCart = std::exchange(next.nextCart, {});
    std::optional<QString> nextCustomer = std::exchange(next.nextCustomerName, std::nullopt);
    m_billKey.reset();
    m_billNumber.reset();
    // The next bill starts with what was scanned and typed for it while this one was sent.
    next.cart = std::move(nextCart);
    next.customerName = nextCustomer.value_or(QString());
    next.billRev += 1;
    next.extraParts.clear();
    next.submitStatus = SubmitStatus::success;
    next.queued = queued;
    if (queued) {
        next.printAfterSave = false;
    } else {
        next.savedId = saved->id;
        next.printAfterSave = printAfterSave;
    }
    emit(std::move(next));
}

} // namespace orvane

#include "moc_pos_cubit.cpp"
