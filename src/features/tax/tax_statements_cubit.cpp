/*
 * Holds the tax page's state and carries out its requests and file writes. Public calls wrap their
 * work in an action and pass it to `act`, which marks the state busy, runs the action, reloads the
 * chosen period through `refresh` and publishes one outcome. The exceptions are `load`, which also
 * fetches the codes and deductor, and `savePendingFile`, which writes without a reload. `m_shown`
 * remembers which period the figures belong to, so that a choice made during a reload is noticed
 * and fetched afterwards.
 */
#include "features/tax/tax_statements_cubit.h"

#include "data/models/ordered_json.h"
#include "shared/file_io.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace orvane {

namespace {

const QString kCouldNotSave = QStringLiteral("Could not save the file.");
const QString kNotAscii =
    QStringLiteral("The statement file has characters outside ASCII; nothing was saved.");

// An action that does nothing: passed to `act` it leaves just the busy guard, the reload and the
// report, which is what a period change needs.
QCoro::Task<> nothing()
{
    co_return;
}

// Whatever the write throws becomes an ApiException with a readable message, the one type that
// `savePendingFile` catches.
void writeOrFail(const QString &path, const QByteArray &bytes)
{
    try {
        writeBytesFile(path, bytes);
    } catch (...) {
        throw ApiException(kCouldNotSave);
    }
}

} // namespace

std::optional<QByteArray> asciiBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // One character above 0x7F rejects the whole text instead of being replaced, so a
        // statement is never written with altered content.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        out.append(static_cast<char>(c.unicode()));
    }
    return out;
}

QString withExtension(const QString &name, const QString &extension)
{
    const QString suffix = QFileInfo(name).suffix();
    // Cuts the last suffix and its dot: "a.b.txt" keeps its first 3 of 7 characters, "a.b". A name
    // that is empty or just a suffix, such as ".json", leaves nothing and becomes "download".
    QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    if (base.isEmpty())
        base = QStringLiteral("download");
    return base + extension;
}

QByteArray indentedJson(const QJsonValue &json)
{
    return jsonIndentedBytes(orderedJsonOf(json));
}

TaxStatementsCubit::TaxStatementsCubit(TaxStatementsRepository &repository, Today today, QObject *parent)
    : Cubit(TaxStatementsState {}, parent)
    , m_repository(&repository)
{
    const QDate now = today ? today() : QDate::currentDate();
    // No quarter is longer than 92 days, so the page opens on an earlier quarter than today's: on
    // 10 July 2026 the date is 9 April 2026, in April to June.
    const QDate start = now.addDays(-92);
    auto s = state();
    s.taxYear = taxYearOf(start);
    s.quarter = quarterOfDate(start);
    emit(std::move(s));
}

// The old message and error are cleared before the edit, so an edit that wants one shown must set
// it itself. `bump` raises the revision, which is the screen's signal to show a notice; without it
// the state changes silently.
template<typename F>
void TaxStatementsCubit::change(F edit, bool bump)
{
    auto s = state();
    s.message.reset();
    s.error.reset();
    edit(s);
    if (bump)
        ++s.revision;
    emit(std::move(s));
}

TaxStatementsCubit::Period TaxStatementsCubit::period() const
{
    return {state().form, state().taxYear, state().quarter};
}

QString TaxStatementsCubit::statementFileName() const
{
    // With no statement the empty name comes out as "download.txt".
    return withExtension(state().statement ? state().statement->fileName : QString(), QStringLiteral(".txt"));
}

// Runs outside `act`, so it neither sets `busy` nor raises the revision: a failure is told through
// the status and error, not as a notice. Both requests are made before the first await, and both
// are awaited even when the first fails. If both fail, the message of the codes request is the one
// kept.
QCoro::Task<> TaxStatementsCubit::load()
{
    auto self = selfAs<TaxStatementsCubit>();
    auto codesPending = request([this] { return m_repository->codes(); });
    auto deductorPending = request([this] { return m_repository->deductor(); });
    ApiResult<TaxCodes> codes = co_await attempt(std::move(codesPending));
    ApiResult<Deductor> deductor = co_await attempt(std::move(deductorPending));
    std::optional<QString> failure;
    if (!codes)
        failure = codes.message();
    else if (!deductor)
        failure = deductor.message();
    // Codes and deductor are published before the reload, so they stay in the state even when the
    // statement or challans then fail.
    if (!failure) {
        change([&](TaxStatementsState &s) {
            s.tdsSections = codes->tdsSections;
            s.tcsCodes = codes->tcsCodes;
            s.deductor = deductor.value();
        });
        ApiResult<void> refreshed = co_await refresh();
        if (refreshed)
            co_return;
        failure = refreshed.message();
    }
    change([&failure](TaxStatementsState &s) {
        s.status = LoadStatus::failure;
        s.error = failure;
    });
}

// Fetches the statement and challans of the chosen period and publishes them together, so the two
// never come from different periods. Failures are returned, not published, because `load` and
// `act` report them differently. An empty result can also mean that the answer was dropped, so
// callers compare `m_shown` with `period()` when they need to know.
QCoro::Task<ApiResult<void>> TaxStatementsCubit::refresh()
{
    auto self = selfAs<TaxStatementsCubit>();
    // A copy taken before the awaits: the choice in the state can change while the requests are
    // out, and the comparison below needs the period that was asked for.
    const Period asked = period();
    const QString kind = state().kind();
    auto statementPending =
        request([this, &asked] { return m_repository->statement(asked.form, asked.taxYear, asked.quarter); });
    auto challansPending =
        request([this, &asked, &kind] { return m_repository->challans(kind, asked.taxYear, asked.quarter); });
    ApiResult<TaxStatement> statement = co_await attempt(std::move(statementPending));
    ApiResult<QList<TaxChallan>> challans = co_await attempt(std::move(challansPending));
    if (isClosed())
        co_return ApiResult<void> {};
    if (!statement)
        co_return ApiResult<void>(statement.error());
    if (!challans)
        co_return ApiResult<void>(challans.error());
    // The period moved while this reload was out: its answer belongs to no longer chosen figures.
    if (period() != asked)
        co_return ApiResult<void> {};
    // Set just when the figures are published; a dropped or failed reload leaves the earlier
    // period here, which is how `act` sees that the choice has not been fetched.
    m_shown = asked;
    change([&](TaxStatementsState &s) {
        s.status = LoadStatus::success;
        s.statement = statement.value();
        s.challans = challans.value();
    });
    co_return ApiResult<void> {};
}

// Runs one action, then the reload, then reports. Suppose Q1 is reloading when the user picks Q2:
// the `act` of that choice returns at once because of `busy`, `refresh` drops the Q1 answer, and
// the check at the end finds `m_shown` different from Q2 and starts another round. That round uses
// `nothing`, so the user's action is not repeated.
QCoro::Task<> TaxStatementsCubit::act(Action action, std::optional<QString> done)
{
    auto self = selfAs<TaxStatementsCubit>();
    if (state().busy || isClosed())
        co_return;
    change([](TaxStatementsState &s) { s.busy = true; });
    ApiResult<void> outcome = co_await attempt(action);
    // Kept apart because `outcome` is overwritten by the reload's result below: a change that
    // succeeded but whose reload failed is reported with the reload's error, not with `done`.
    const bool reloaded = bool(outcome);
    if (outcome) {
        ApiResult<void> refreshed = co_await refresh();
        outcome = std::move(refreshed);
    } else if (outcome.error().mayHaveLanded() && !isClosed()) {
        // A change whose answer never came, or that the server failed on, may have been made all the same:
        // the figures read again, and its failure is still told.
        ApiResult<void> refreshed = co_await refresh();
        Q_UNUSED(refreshed);
    }
    if (outcome) {
        // Without a `done` text the revision stays put, so a period change or a fetched return
        // ends without a notice.
        change(
            [&done](TaxStatementsState &s) {
                s.busy = false;
                s.message = done;
            },
            done.has_value());
    } else {
        // Figures of another period than the chosen one are not left on screen: the page offers Retry,
        // which reloads the choice as it stands.
        const bool stale = !m_shown || *m_shown != period();
        // Q1 on screen, Q2 chosen and its reload failed: the Q1 figures are cleared along with
        // `m_shown`. If adding a challan to Q1 fails while Q1 is still chosen, the figures stay
        // and just the error is told.
        if (stale)
            m_shown.reset();
        change(
            [&outcome, stale](TaxStatementsState &s) {
                s.busy = false;
                s.error = outcome.message();
                if (stale) {
                    s.status = LoadStatus::failure;
                    s.statement.reset();
                    s.challans.clear();
                }
            },
            true);
    }
    // A period chosen while the reload above was out has not been fetched yet (nor has any when nothing is
    // shown: the first load's answer, too, is dropped once the period moved). A failure ends the round.
    if (!isClosed() && reloaded && outcome && (!m_shown || *m_shown != period()))
        co_await act(nothing, std::nullopt);
}

// An argument without a value leaves that part of the period as it is.
QCoro::Task<> TaxStatementsCubit::periodChanged(std::optional<QString> form, std::optional<QString> taxYear,
                                                std::optional<QString> quarter)
{
    auto self = selfAs<TaxStatementsCubit>();
    // The choice is stored before `act` is called, and so even when `act` turns the call away: the
    // action already running finds the new period at its end and fetches it.
    change([&](TaxStatementsState &s) {
        if (form)
            s.form = *form;
        if (taxYear)
            s.taxYear = *taxYear;
        if (quarter)
            s.quarter = *quarter;
        s.status = LoadStatus::loading;
    });
    co_await act(nothing, std::nullopt);
}

QCoro::Task<> TaxStatementsCubit::saveDeductorStep(Deductor deductor)
{
    auto self = selfAs<TaxStatementsCubit>();
    auto pending = request([this, &deductor] { return m_repository->saveDeductor(deductor); });
    co_await std::move(pending);
    // Reached after the request succeeded, since a failure leaves through the await. The reload in
    // `act` does not read the deductor, so the new details must be put into the state here.
    change([&deductor](TaxStatementsState &s) { s.deductor = deductor; });
}

QCoro::Task<> TaxStatementsCubit::saveDeductor(Deductor deductor)
{
    auto self = selfAs<TaxStatementsCubit>();
    // The action owns its copy of the details and hands another to the step, whose parameters live
    // in the step's own frame across its awaits.
    Action action = [this, deductor] {
        return saveDeductorStep(deductor);
    };
    co_await act(std::move(action), QStringLiteral("Saved"));
}

QCoro::Task<> TaxStatementsCubit::addChallanStep(QString kind, QString taxYear, QString quarter,
                                                 QString bsrCode, QString challanNo, QString depositDate,
                                                 qint64 tax, qint64 interest, qint64 fee)
{
    auto self = selfAs<TaxStatementsCubit>();
    // Capturing by reference is fine here: the parameters belong to this coroutine's frame, which
    // lasts until the request has been awaited.
    auto pending = request([&] {
        return m_repository->addChallan(kind, taxYear, quarter, bsrCode, challanNo, depositDate,
                                        static_cast<double>(tax), static_cast<double>(interest),
                                        static_cast<double>(fee));
    });
    co_await std::move(pending);
}

QCoro::Task<> TaxStatementsCubit::addChallan(QString bsrCode, QString challanNo, QString depositDate,
                                             qint64 tax, qint64 interest, qint64 fee)
{
    auto self = selfAs<TaxStatementsCubit>();
    // The period is read now, not when the request goes out, so the challan belongs to the quarter
    // chosen at the moment of this call.
    Action action = [this, kind = state().kind(), year = state().taxYear, quarter = state().quarter, bsrCode,
                     challanNo, depositDate, tax, interest, fee] {
        return addChallanStep(kind, year, quarter, bsrCode, challanNo, depositDate, tax, interest, fee);
    };
    co_await act(std::move(action), QStringLiteral("Challan added"));
}

QCoro::Task<> TaxStatementsCubit::removeChallanStep(QString id)
{
    auto self = selfAs<TaxStatementsCubit>();
    auto pending = request([this, &id] { return m_repository->removeChallan(id); });
    co_await std::move(pending);
}

// No local list is edited; the row goes when the reload in `act` brings the challans without it.
QCoro::Task<> TaxStatementsCubit::removeChallan(QString id)
{
    auto self = selfAs<TaxStatementsCubit>();
    Action action = [this, id] {
        return removeChallanStep(id);
    };
    co_await act(std::move(action), QStringLiteral("Challan removed"));
}

QCoro::Task<> TaxStatementsCubit::saveStatement(QString path)
{
    auto self = selfAs<TaxStatementsCubit>();
    // Text and name are copied before `act` runs, so a later reload cannot swap the content being
    // saved. Missing text would be written as an empty file; the screen's `downloadStatement` does
    // not ask for a path in that case.
    const std::optional<QString> file = state().statement ? state().statement->file : std::nullopt;
    const QString name = statementFileName();
    // Not a coroutine: the check and the write happen during the call itself, and a throw leaves
    // from there. `nothing()` merely supplies the task an action must return.
    Action action = [file, path]() -> QCoro::Task<> {
        const std::optional<QByteArray> bytes = asciiBytes(file.value_or(QString()));
        if (!bytes)
            throw ApiException(kNotAscii);
        writeOrFail(path, *bytes);
        return nothing();
    };
    co_await act(std::move(action), QStringLiteral("Saved ") + name);
}

QCoro::Task<> TaxStatementsCubit::fetchGstr9Step(QString year)
{
    auto self = selfAs<TaxStatementsCubit>();
    auto pending = request([this, &year] { return m_repository->gstr9(year); });
    const JsonFile file = co_await std::move(pending);
    // Numbers go up with each fetch, so the same year fetched twice gives 1 and then 2 and the
    // screen asks for a path again.
    const int number = state().pendingFile ? state().pendingFile->number + 1 : 1;
    // Ready-made indented bytes are used as they are; the JSON value is written out here just when
    // there are none. This is published before the reload in `act`, so the save dialog may open
    // while the state is still busy.
    change([&](TaxStatementsState &s) {
        s.pendingFile =
            PendingFile {withExtension(file.fileName, QStringLiteral(".json")),
                         file.indented.isEmpty() ? indentedJson(file.json) : file.indented, number};
    });
}

QCoro::Task<> TaxStatementsCubit::fetchGstr9(QString year)
{
    auto self = selfAs<TaxStatementsCubit>();
    Action action = [this, year] {
        return fetchGstr9Step(year);
    };
    // No success text: the offered file is the sign of success, and the notice comes once
    // `savePendingFile` has written it.
    co_await act(std::move(action), std::nullopt);
}

QCoro::Task<> TaxStatementsCubit::savePendingFile(QString path)
{
    auto self = selfAs<TaxStatementsCubit>();
    // Without a fetched file there is nothing to write, and the call ends without a notice.
    if (!state().pendingFile)
        co_return;
    // Writing the fetched file asks nothing of the server, so it does not wait for (or give way to) an
    // action still running, such as the reload that follows the fetch.
    const QByteArray bytes = state().pendingFile->bytes;
    std::optional<QString> failure;
    try {
        writeOrFail(path, bytes);
    } catch (const ApiException &error) {
        failure = error.message();
    }
    if (isClosed())
        co_return;
    // Leaves `busy` alone, since an action that is still running owns it. The revision is raised
    // for success and failure alike, so the user hears of both.
    change(
        [&failure](TaxStatementsState &s) {
            if (failure)
                s.error = failure;
            else
                s.message = QStringLiteral("GSTR-9 file saved");
        },
        true);
}

} // namespace orvane

#include "moc_tax_statements_cubit.cpp"
