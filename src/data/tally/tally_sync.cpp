/*
 * Copies one company's books from Tally into the repository, and carries vouchers waiting in the
 * repository's outbox into Tally. A sync links the company, stops early if Tally's change counters
 * match the stored ones, and otherwise uploads ledgers and stock, then changed vouchers month by
 * month, then prunes and records the new marks. A failure on the way is recorded and rethrown. The
 * outbox run claims its jobs at once and handles them one by one, each being checked, looked up if
 * it was tried before, sent and reported. The order of the steps matters, because the marks are
 * passed on only after all uploads.
 */
#include "data/tally/tally_sync.h"

#include "core/api_exception.h"
#include "data/repositories/tally_uploader.h"
#include "data/tally/tally_exception.h"
#include "data/tally/tally_import.h"
#include "data/tally/tally_readers.h"
#include "data/tally/tally_requests.h"
#include "data/tally/tally_source.h"

#include <QDate>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

void report(const TallySync::Progress &onProgress, const QString &step, double fraction)
{
    if (onProgress)
        onProgress(TallySyncProgress {step, fraction});
}

QString isoOf(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

QDate monthEnd(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString messageOf(std::exception_ptr error)
{
    // Rethrowing is the way to get the type back out of an exception_ptr. Tally's own errors keep
    // their message; everything else is converted by ApiException.
    try {
        std::rethrow_exception(error);
    } catch (const TallyException &tally) {
        return tally.message();
    } catch (...) {
        return ApiException::from(std::current_exception()).message();
    }
}

} // namespace

// Client and repository are kept as plain pointers and not owned, so both must outlive this object
// and any coroutine still running on it.
TallySync::TallySync(TallySource &client, TallyUploader &repository, int batchSize, Clock clock)
    : m_client(&client)
    , m_repository(&repository)
    , m_batchSize(std::max(1, batchSize))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{ }

// The parameters are taken by value because the coroutine may still be suspended when the caller's
// own objects are gone.
QCoro::Task<TallyCompany> TallySync::sync(TallyCompanyInfo info, bool force, Progress onProgress,
                                          std::optional<QString> tallyVersion)
{
    report(onProgress, u"Linking company"_s, 0);
    TallyCompany company = co_await m_repository->link(info, tallyVersion);
    // Skipping needs an earlier completed sync and both counters unchanged. A voucher counter of 0
    // is treated as unknown and leads to a full run.
    if (!force && company.lastSyncAt && info.altVchId != 0 && company.altMstId == info.altMstId
        && company.altVchId == info.altVchId) {
        report(onProgress, u"Up to date"_s, 1);
        co_return company;
    }
    // Kept outside the handler because co_await is not allowed inside a catch block, and reporting
    // the failure has to wait for the repository.
    std::exception_ptr failure;
    try {
        TallyCompany result = co_await mirror(info, company, onProgress, tallyVersion);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString message = messageOf(failure);
    try {
        co_await m_repository->syncFailed(company.id, message);
    } catch (...) {
        // The error the user sees is the sync's own; a failed record of it changes nothing.
    }
    std::rethrow_exception(failure);
}

QCoro::Task<TallyCompany> TallySync::mirror(TallyCompanyInfo info, TallyCompany company, Progress onProgress,
                                            std::optional<QString> tallyVersion)
{
    const QString name = info.name;
    // The clock is read once, so all dates of the run agree even if it passes midnight.
    const QDate now = m_clock().date();
    const QString today = isoOf(now);
    const QString booksFrom = info.booksFrom.value_or(u"1990-04-01"_s);
    // Reaches to the end of the next calendar year, so vouchers dated ahead are listed too: a run
    // in 2024 asks up to 2025-12-31.
    const QString lastDay = QString::number(now.year() + 1) + u"-12-31"_s;

    report(onProgress, u"Reading ledgers"_s, 0.02);
    // The groups have to be read before the ledgers, since parseLedgers needs their parent names.
    const TallyDocument groups = co_await m_client->exportXml(groupsRequest(name));
    const TallyParents groupParents = parseParents(groups, u"GROUP"_s);
    const TallyDocument ledgerAnswer = co_await m_client->exportXml(ledgersRequest(name));
    const QList<TallyLedger> ledgers = parseLedgers(ledgerAnswer, groupParents);

    report(onProgress, u"Reading stock items"_s, 0.05);
    const TallyDocument itemAnswer = co_await m_client->exportXml(stockItemsRequest(name, booksFrom, today));
    const QList<TallyStockItem> stockItems = parseStockItems(itemAnswer);
    QList<TallyStockValue> stockValues;
    // Without stock items the requests for each date are spared and an empty list is uploaded.
    if (!stockItems.isEmpty()) {
        // Maps the 0 to 1 of the stock value step onto the stretch from 0.05 to 0.07 of the whole
        // run.
        std::function<void(double)> onFraction = [onProgress](double f) {
            report(onProgress, u"Reading stock values"_s, 0.05 + 0.02 * f);
        };
        stockValues = co_await _stockValues(name, booksFrom, today, std::move(onFraction));
    }

    report(onProgress, u"Uploading ledgers and items"_s, 0.07);
    co_await m_repository->putMasters(company.id, ledgers, stockItems, stockValues);

    report(onProgress, u"Checking vouchers"_s, 0.1);
    const TallyDocument typeAnswer = co_await m_client->exportXml(voucherTypesRequest(name));
    const TallyParents typeParents = parseParents(typeAnswer, u"VOUCHERTYPE"_s);
    const TallyDocument stubAnswer =
        co_await m_client->exportXml(voucherStubsRequest(name, booksFrom, lastDay));
    const QList<TallyVoucherStub> stubs = parseVoucherStubs(stubAnswer);

    // The highest AlterID the last sync recorded; only vouchers above it count as changed.
    const qint64 synced = company.syncedAlterId;
    qint64 changed = 0;
    // Holds each month once, as "yyyy-MM", and in sorted order, which for this form is also the
    // order in time.
    std::set<QString> months;
    for (const TallyVoucherStub &stub : stubs) {
        if (stub.alterId > synced && stub.date) {
            ++changed;
            months.insert(stub.date->left(7));
        }
    }
    // Vouchers fill the stretch from 0.1 to 0.95: 50 of 200 gives 0.1 + 0.85 * 0.25 = 0.3125. The
    // count is capped because vouchers altered after the stubs were read can push the uploads
    // above the expected number.
    const auto uploadFraction = [changed](qint64 uploaded) {
        return 0.1 + 0.85 * (changed == 0 ? 1.0 : double(std::min(uploaded, changed)) / double(changed));
    };

    // Starts from the stored count, so the comparison after the loop also works when no month
    // changed.
    qint64 held = company.voucherCount;
    qint64 uploaded = 0;
    for (const QString &month : months) {
        report(onProgress, u"Uploading vouchers"_s, uploadFraction(uploaded));
        const QDate first = QDate::fromString(month + u"-01"_s, Qt::ISODate);
        // On a first sync the mark is 0 and no filter is sent, so the whole month is fetched.
        const std::optional<qint64> alteredAfter = synced >= 1 ? std::optional<qint64>(synced) : std::nullopt;
        const TallyDocument answer = co_await m_client->exportXml(
            vouchersRequest(name, isoOf(first), isoOf(monthEnd(first)), alteredAfter));
        const QList<TallyVoucher> vouchers = parseVouchers(answer, typeParents);
        for (qsizetype at = 0; at < vouchers.size(); at += m_batchSize) {
            const QList<TallyVoucher> batch = vouchers.mid(at, m_batchSize);
            // Each answer replaces the count, so after the loop it reflects the last batch.
            held = co_await m_repository->postVouchers(company.id, batch);
            uploaded += batch.size();
            report(onProgress, u"Uploading vouchers"_s, uploadFraction(uploaded));
        }
    }

    // With every change uploaded, both sides should hold equally many vouchers. If the repository
    // says 120 and Tally listed 118, prune gets the GUIDs of all 118, not just the changed ones,
    // as the list to keep.
    if (held != stubs.size()) {
        report(onProgress, u"Removing deleted vouchers"_s, 0.96);
        QStringList keep;
        keep.reserve(stubs.size());
        for (const TallyVoucherStub &stub : stubs)
            keep.append(stub.guid);
        co_await m_repository->prune(company.id, keep);
    }

    // Starts from the old mark so that it cannot fall back when the voucher with the highest
    // AlterID has been deleted in Tally.
    qint64 highest = synced;
    for (const TallyVoucherStub &stub : stubs)
        highest = std::max(highest, stub.alterId);
    // Reached only when everything before it succeeded, so a broken run passes on no new marks.
    // The counters are the ones read before the run, so a change made in Tally meanwhile still
    // shows as a difference next time.
    TallyCompany result =
        co_await m_repository->syncDone(company.id, info.altMstId, info.altVchId, highest, tallyVersion);
    report(onProgress, u"Synced"_s, 1);
    co_return result;
}

// Lists month ends, then today. For 2024-06-15 and books from 2020-04-01 the year start is
// 2023-04-01, so the list runs from 2023-03-31 through 2024-05-31 and ends with 2024-06-15. If
// either date does not parse, the list is just `today` as given.
QStringList TallySync::stockValueDates(const QString &booksFrom, const QString &today)
{
    const QDate books = QDate::fromString(booksFrom, Qt::ISODate);
    const QDate now = QDate::fromString(today, Qt::ISODate);
    QStringList dates;
    if (books.isValid() && now.isValid()) {
        // The start of the previous April-to-March financial year.
        const QDate yearStart(now.month() >= 4 ? now.year() - 1 : now.year() - 2, 4, 1);
        // Books that begin on or after the year start have no earlier closing day to value, so the
        // list starts with their own first month end.
        QDate date = yearStart > books ? yearStart.addDays(-1) : monthEnd(books);
        // Strictly before today, so a run on the last day of a month does not list that date
        // twice.
        while (date < now) {
            if (date >= books)
                dates.append(isoOf(date));
            // One day past a month end is the first of the next month: 2024-01-31 leads to
            // 2024-02-01 and so to 2024-02-29.
            date = monthEnd(date.addDays(1));
        }
    }
    dates.append(today);
    return dates;
}

// Sends one request after another, so the values come back in the order of the dates. One failed
// request ends the whole step.
QCoro::Task<QList<TallyStockValue>> TallySync::_stockValues(QString company, QString booksFrom, QString today,
                                                            std::function<void(double)> onFraction)
{
    const QStringList dates = stockValueDates(booksFrom, today);
    QList<TallyStockValue> values;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        const TallyDocument answer =
            co_await m_client->exportXml(stockValueRequest(company, booksFrom, dates[i]));
        values.append(TallyStockValue {dates[i], parseStockValue(answer)});
        if (onFraction)
            onFraction(double(i + 1) / double(dates.size()));
    }
    co_return values;
}

QCoro::Task<TallyOutboxReport> TallySync::sendOutbox(TallyCompanyInfo info, QString companyId,
                                                     Progress onProgress)
{
    const QList<TallyOutboxClaim> jobs = co_await m_repository->claimOutbox(companyId);
    TallyOutboxReport result;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        if (onProgress)
            onProgress(TallySyncProgress {u"Sending vouchers to Tally ("_s + QString::number(i + 1)
                                              + u" of "_s + QString::number(jobs.size()) + u')',
                                          double(i) / double(jobs.size())});
        try {
            // A throw is caught for this job alone, so the remaining jobs still get their turn.
            const bool done = co_await pushJob(info.name, companyId, jobs[i]);
            if (done)
                ++result.sent;
        } catch (...) {
            // Tally stopped answering or the report failed: the job stays unreported and comes back.
        }
    }
    co_return result;
}

QCoro::Task<bool> TallySync::pushJob(QString company, QString companyId, TallyOutboxClaim job)
{
    const TallyOutboxVoucher &voucher = job.voucher;
    const bool cancel = job.action == u"cancel"_s;

    // The marker goes into a formula and the date into the request as they stand: check both before
    // anything is written to Tally.
    std::optional<QString> refusal;
    // Only the first reason found is reported. The number matters for a cancellation alone.
    if (!isSafeMarker(job.marker))
        refusal = u"The voucher's marker is not valid."_s;
    else if (!isIsoDate(voucher.date))
        refusal = u"The voucher's date is not a valid date."_s;
    else if (cancel && voucher.number.value_or(QString()).trimmed().isEmpty())
        refusal = u"The voucher has no number, so it cannot be cancelled in Tally."_s;
    if (refusal) {
        // Reported as failed, so the job gets an answer although nothing was sent to Tally.
        co_await m_repository->reportOutbox(companyId, job.id, false, refusal, std::nullopt);
        co_return false;
    }

    // A job handed out again may have reached Tally before its answer was lost: look for its marker.
    if (job.attempts > 1 && !cancel) {
        // The search covers just the voucher's own date, which is also the date it would have been
        // imported with.
        const TallyDocument answer = co_await m_client->exportXml(
            findByMarkerRequest(company, voucher.date, voucher.date, job.marker));
        bool found = false;
        std::optional<QString> masterId;
        answer.forEach(u"VOUCHER"_s, [&found, &masterId](const TallyNode &element) {
            found = true;
            if (!masterId && element.child(u"MASTERID"))
                masterId = element.childText(u"MASTERID");
        });
        if (found) {
            // A match without a usable MASTERID still counts as found; the id is then reported as
            // none.
            if (masterId && masterId->isEmpty())
                masterId.reset();
            co_await m_repository->reportOutbox(companyId, job.id, true, std::nullopt, masterId);
            // Counts as sent without a second import, which could enter the voucher twice.
            co_return true;
        }
    }

    const QString request = cancel
        ? cancelVoucherRequest(company, voucher, job.marker)
        : importVoucherRequest(company, voucher, job.action, job.marker, job.targetGuid);
    const QString answer = co_await m_client->send(request);
    const TallyImportResult result = parseImportResult(answer);
    // Needs at least one voucher created, altered or cancelled and no complaint of any kind: one
    // created together with one error is still a failure.
    const bool ok = result.created + result.altered + result.cancelled >= 1 && result.errors == 0
        && result.exceptions == 0 && result.lineErrors.isEmpty();
    if (ok) {
        co_await m_repository->reportOutbox(companyId, job.id, true, std::nullopt, result.lastVchId);
        co_return true;
    }
    // Tally's own lines come first as the most exact reason. The last text covers an answer with
    // neither an error nor a change, where all counts are 0.
    QString error;
    if (!result.lineErrors.isEmpty())
        error = result.lineErrors.join(u' ');
    else if (result.errors + result.exceptions >= 1)
        error = u"Tally refused the voucher."_s;
    else
        error = u"Tally did not take the voucher."_s;
    co_await m_repository->reportOutbox(companyId, job.id, false, error, std::nullopt);
    co_return false;
}

} // namespace orvane
