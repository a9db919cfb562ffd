/*
 * Takes one open report from its id to a published result. load looks up the definition, has
 * options build the selector's choices, stores both and then awaits run; rangeChanged and
 * selectionChanged store their new value and await run too. run takes its inputs from the state,
 * so a value has to be stored before run is called. Results and failures reach the screen through
 * change, which emits a whole new state.
 */
#include "features/reports/report_cubit.h"

#include "core/api_result.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/reports_repository.h"
#include "shared/format.h"

namespace orvane {

ReportCubit::ReportCubit(ReportsRepository &reports, PartiesRepository &parties, CashBankRepository &cashBank,
                         QString reportId, ItemsRepository *items, QObject *parent)
    : Cubit(ReportState {}, parent)
    , m_reports(&reports)
    , m_parties(&parties)
    , m_cashBank(&cashBank)
    , m_items(items)
    , m_id(std::move(reportId))
{ }

// Edits a copy of the state and emits it. The error is cleared before the edit, so an old message
// goes away with the next change, while a failure's edit can still set its own.
template<typename F>
void ReportCubit::change(F edit)
{
    auto s = state();
    s.error.reset();
    edit(s);
    emit(std::move(s));
}

QCoro::Task<> ReportCubit::load()
{
    auto self = selfAs<ReportCubit>();
    change([](ReportState &s) { s.status = LoadStatus::loading; });
    // Each failing step only fills this in; the single change at the end publishes it.
    std::optional<QString> failure;
    {
        auto pending = request([this] { return m_reports->catalog(); });
        ApiResult<QList<ReportDef>> catalog = co_await attempt(std::move(pending));
        if (!catalog) {
            failure = catalog.message();
        } else {
            std::optional<ReportDef> def;
            for (const ReportDef &d : catalog.value()) {
                if (d.id == m_id) {
                    def = d;
                    break;
                }
            }
            if (!def) {
                failure = QStringLiteral("Unknown report.");
            } else {
                // options awaits its lists without attempt, so a failed fetch of parties, items or
                // accounts comes out here as one result.
                auto choices = attempt(options(*def));
                ApiResult<QList<ReportOption>> opts = co_await std::move(choices);
                if (!opts) {
                    failure = opts.message();
                } else {
                    // Read after the waits, so a selection made meanwhile, or kept from before a
                    // retry, survives. A lone bank account is chosen for the user: one option with
                    // id "b1" gives selectedId "b1", while two options leave the selection as it
                    // was.
                    std::optional<QString> selected = state().selectedId;
                    if (def->needsBank() && opts.value().size() == 1)
                        selected = opts.value().first().first;
                    change([&](ReportState &s) {
                        s.def = def;
                        s.options = opts.value();
                        s.selectedId = selected;
                    });
                    // Must follow the change above, since run returns at once while the state has
                    // no definition.
                    co_await run();
                    co_return;
                }
            }
        }
    }
    change([&failure](ReportState &s) {
        s.status = LoadStatus::failure;
        s.error = failure;
    });
}

namespace {

// A missing or blank value adds no line, so no prefix is left standing alone. With the prefix
// "GSTIN: ", the value " 29X " becomes "GSTIN: 29X".
void addFilled(QStringList &lines, const QString &prefix, const std::optional<QString> &value)
{
    if (value && !value->trimmed().isEmpty())
        lines << prefix + value->trimmed();
}

QStringList linesOf(const Party &party)
{
    QStringList lines {party.name};
    addFilled(lines, QStringLiteral("GSTIN: "), party.gstin);
    addFilled(lines, QString(), party.billingAddress);
    return lines;
}

QStringList linesOf(const BankAccount &account)
{
    QStringList lines {account.name};
    addFilled(lines, QStringLiteral("Account No.: "), account.accountNumber);
    addFilled(lines, QString(), account.bankName);
    return lines;
}

} // namespace

// Takes the definition by value, so params still refers to live data after each wait. The item and
// bank branches clear what came before: with both "party" and "bank" in params, only the accounts
// remain. The lines are collected locally and stored at the end, so a failed fetch leaves the
// previous m_choiceLines intact.
QCoro::Task<QList<ReportOption>> ReportCubit::options(ReportDef def)
{
    auto self = selfAs<ReportCubit>();
    QList<ReportOption> out;
    QHash<QString, QStringList> lines;
    const QStringList &params = def.params;
    if (params.contains(QStringLiteral("party")) || params.contains(QStringLiteral("party?"))) {
        auto pending = request([this] { return m_parties->list(); });
        const QList<Party> parties = co_await std::move(pending);
        for (const Party &p : parties) {
            out.append({p.id, p.name});
            lines.insert(p.id, linesOf(p));
        }
    }
    if (params.contains(QStringLiteral("item"))) {
        out.clear();
        lines.clear();
        if (m_items) {
            auto pending = request([this] { return m_items->list(QStringLiteral("product")); });
            const QList<Item> items = co_await std::move(pending);
            for (const Item &i : items) {
                out.append({i.id, i.name});
                lines.insert(i.id, {i.name});
            }
        }
    }
    if (params.contains(QStringLiteral("bank"))) {
        out.clear();
        lines.clear();
        auto pending = request([this] { return m_cashBank->accounts(); });
        const QList<BankAccount> accounts = co_await std::move(pending);
        for (const BankAccount &a : accounts) {
            out.append({a.id, a.name});
            lines.insert(a.id, linesOf(a));
        }
    }
    m_choiceLines = std::move(lines);
    co_return out;
}

QCoro::Task<> ReportCubit::rangeChanged(PeriodRange range)
{
    auto self = selfAs<ReportCubit>();
    change([&range](ReportState &s) { s.range = range; });
    co_await run();
}

QCoro::Task<> ReportCubit::selectionChanged(std::optional<QString> id)
{
    auto self = selfAs<ReportCubit>();
    change([&id](ReportState &s) { s.selectedId = id; });
    co_await run();
}

QCoro::Task<> ReportCubit::run()
{
    auto self = selfAs<ReportCubit>();
    // A period or selection changed before the catalogue answered is just stored; load's own run
    // picks it up.
    if (!state().def)
        co_return;
    // Nothing to ask for yet: this counts as success without data, and the previous result goes so
    // that it can't stand beside an empty selector.
    if (state().awaitingSelection()) {
        change([](ReportState &s) {
            s.status = LoadStatus::success;
            s.data.reset();
            s.dataAbout.clear();
        });
        co_return;
    }
    // The previous data is not cleared here, so it stays in the state during the wait and after a
    // failure.
    change([](ReportState &s) { s.status = LoadStatus::loading; });
    // Copies, because the state can change during the wait; the request uses them and the answer
    // is checked against them.
    const ReportDef def = *state().def;
    const PeriodRange range = state().range;
    const std::optional<QString> selected = state().selectedId;
    std::optional<QString> from, to, partyId, bankId, itemId;
    if (def.needsPeriod()) {
        from = range.from;
        to = range.to;
    }
    if (def.params.contains(QStringLiteral("party")) || def.params.contains(QStringLiteral("party?")))
        partyId = selected;
    if (def.needsBank())
        bankId = selected;
    if (def.needsItem())
        itemId = selected;
    auto pending = request([&] { return m_reports->run(m_id, from, to, partyId, bankId, itemId); });
    ApiResult<ReportData> data = co_await attempt(std::move(pending));
    if (!data) {
        // Shown even when the period or selection moved meanwhile.
        change([&data](ReportState &s) {
            s.status = LoadStatus::failure;
            s.error = data.message();
        });
        co_return;
    }
    // If April was asked for and the user moves to May during the wait, April's answer finds a
    // different range here and is dropped without touching the state.
    if (state().range != range || state().selectedId != selected)
        co_return; // the run for the newer choice publishes
    QStringList about;
    if (def.needsPeriod())
        about << displayDateOr(range.from) + QStringLiteral(" to ") + displayDateOr(range.to);
    // An id without stored lines yields an empty list and adds nothing.
    if (selected)
        about << m_choiceLines.value(*selected);
    change([&data, &about](ReportState &s) {
        s.status = LoadStatus::success;
        s.data = data.value();
        s.dataAbout = about;
    });
}

} // namespace orvane

#include "moc_report_cubit.cpp"
