/*
 * Keeps the choices of the party form and talks to the repositories for it. The constructor emits
 * the starting state for a new or existing party, load adds the choice lists, and the small change
 * methods all pass through `change`. save joins the dialog's box values with the choices in
 * `body`, sends them and reports the outcome through the status and result of the state; remove
 * reports in the same way. After each wait the coroutines check isClosed, since the dialog closes
 * this object when it is destroyed.
 */
#include "features/parties/party_form_cubit.h"

#include "core/api_result.h"
#include "core/await_all.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/parties_repository.h"

#include <QDate>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Takes the place of a request when its repository is null, so that settleAll in load still gets
// three tasks.
template<typename T>
QCoro::Task<QList<T>> noList()
{
    co_return QList<T> {};
}

QJsonValue orNull(const std::optional<QString> &value)
{
    // A missing choice becomes an explicit JSON null, so the key is still in the request.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

PartyFormCubit::PartyFormCubit(PartiesRepository &parties, std::optional<Party> party,
                               AccountingRepository *accounting, AuthRepository *auth, QString today,
                               QObject *parent)
    : Cubit(PartyFormState {}, parent)
    , m_parties(&parties)
    , m_party(std::move(party))
    , m_accounting(accounting)
    , m_auth(auth)
    , m_today(today.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : std::move(today))
{
    // The base class is built before m_party and m_today exist, so it begins with a default state
    // that is replaced here.
    emit(PartyFormState::from(m_party, m_today));
}

QCoro::Task<> PartyFormCubit::load()
{
    auto self = selfAs<PartyFormCubit>();
    auto groups = request([this] { return m_parties->groups(); });
    auto members = m_auth ? request([this] { return m_auth->members(); }) : noList<Member>();
    auto currencies =
        m_accounting ? request([this] { return m_accounting->currencies(); }) : noList<Currency>();
    auto lists = co_await settleAll(std::move(groups), std::move(members), std::move(currencies));
    if (isClosed())
        co_return;
    // The names follow the order in which the tasks were given to settleAll.
    auto &[loadedGroups, loadedMembers, loadedCurrencies] = lists;
    QList<Member> salesmen;
    for (const Member &member : loadedMembers) {
        if (member.role == u"salesman"_s)
            salesmen.append(member);
    }
    // On top of whatever the state is now: a save may have run meanwhile.
    auto next = state();
    next.groups = std::move(loadedGroups);
    next.salesmen = std::move(salesmen);
    next.currencies = std::move(loadedCurrencies);
    next.error = state().error;
    emit(std::move(next));
}

// Edits a copy of the state, drops the last error and emits the copy. The status and the result
// are left alone, so a choice made after a save does not look like a new outcome to the dialog.
template<typename F>
void PartyFormCubit::change(F edit)
{
    auto s = state();
    edit(s);
    s.error.reset();
    emit(std::move(s));
}

void PartyFormCubit::gstTypeChanged(QString type)
{
    change([&type](PartyFormState &s) { s.gstType = std::move(type); });
}

void PartyFormCubit::stateChanged(std::optional<QString> code)
{
    change([&code](PartyFormState &s) { s.stateCode = std::move(code); });
}

void PartyFormCubit::shippingToggled(bool on)
{
    change([on](PartyFormState &s) { s.shippingEnabled = on; });
}

void PartyFormCubit::balanceDirectionChanged(bool toReceive)
{
    change([toReceive](PartyFormState &s) { s.toReceive = toReceive; });
}

void PartyFormCubit::asOfChanged(QString isoDate)
{
    change([&isoDate](PartyFormState &s) { s.asOf = std::move(isoDate); });
}

void PartyFormCubit::creditLimitToggled(bool on)
{
    change([on](PartyFormState &s) { s.customLimit = on; });
}

void PartyFormCubit::groupChanged(std::optional<QString> id)
{
    change([&id](PartyFormState &s) { s.groupId = std::move(id); });
}

void PartyFormCubit::salesmanChanged(std::optional<QString> id)
{
    change([&id](PartyFormState &s) { s.assignedUserId = std::move(id); });
}

void PartyFormCubit::currencyChanged(std::optional<QString> code)
{
    change([&code](PartyFormState &s) { s.currencyCode = std::move(code); });
}

void PartyFormCubit::gstinRecognised(QString code)
{
    change([&code](PartyFormState &s) {
        s.stateCode = std::move(code);
        // Only an unregistered party changes its type; a party already set to "composition" keeps
        // it.
        if (s.gstType == u"unregistered"_s)
            s.gstType = u"regular"_s;
    });
}

QJsonObject PartyFormCubit::body(QJsonObject fields, const PartyFormState &state)
{
    // take removes the two helper keys, which are not part of the request. Their numbers go out
    // below as openingBalance and creditLimit. An opening amount that is null or absent counts as
    // 0.
    const QJsonValue opening = fields.take(u"openingAmount"_s);
    const QJsonValue limit = fields.take(u"creditLimitAmount"_s);
    const double amount = opening.isDouble() ? opening.toDouble() : 0.0;
    fields.insert(u"gstType"_s, state.gstType);
    fields.insert(u"stateCode"_s, orNull(state.stateCode));
    // With shipping switched off an empty address is sent, even if the hidden box still holds
    // text.
    if (!state.shippingEnabled)
        fields.insert(u"shippingAddress"_s, QString());
    else if (!fields.contains(u"shippingAddress"_s))
        fields.insert(u"shippingAddress"_s, QString());
    // An amount of 250 is sent as 250 for "To Receive" and as -250 for "To Pay".
    fields.insert(u"openingBalance"_s, state.toReceive ? amount : -amount);
    fields.insert(u"openingBalanceDate"_s, state.asOf);
    fields.insert(u"creditLimit"_s,
                  state.customLimit && limit.isDouble() ? QJsonValue(limit.toDouble())
                                                        : QJsonValue(QJsonValue::Null));
    fields.insert(u"groupId"_s, orNull(state.groupId));
    fields.insert(u"assignedUserId"_s, orNull(state.assignedUserId));
    fields.insert(u"currencyCode"_s, orNull(state.currencyCode));
    return fields;
}

QCoro::Task<> PartyFormCubit::save(QJsonObject fields, bool saveAndNew)
{
    auto self = selfAs<PartyFormCubit>();
    if (state().status == SubmitStatus::submitting)
        co_return;
    auto busy = state();
    // Emitted before the request starts, so the dialog disables its buttons and a second save
    // stops at the check above. The result is reset so that an earlier one does not stay beside
    // the new status.
    busy.status = SubmitStatus::submitting;
    busy.result = PartyFormResult::none;
    emit(std::move(busy));

    const QJsonObject payload = body(std::move(fields), state());
    std::optional<QString> id;
    // Without a party the id stays empty, and the repository is asked to save a party that has
    // none yet.
    if (m_party)
        id = m_party->id;
    auto pending = request([this, &id, &payload] { return m_parties->save(id, payload); });
    ApiResult<Party> saved = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    if (!saved) {
        // Taken from the state as it is now, so choices changed during the wait are kept.
        auto failed = state();
        failed.status = SubmitStatus::failure;
        failed.error = saved.message();
        emit(std::move(failed));
        co_return;
    }
    if (saveAndNew) {
        // A fresh form for the next party; the choice lists stay offered.
        auto fresh = PartyFormState::from(std::nullopt, m_today);
        fresh.groups = state().groups;
        fresh.salesmen = state().salesmen;
        fresh.currencies = state().currencies;
        fresh.status = SubmitStatus::success;
        fresh.result = PartyFormResult::savedAndNew;
        fresh.saved = saved.value();
        emit(std::move(fresh));
        co_return;
    }
    auto done = state();
    done.status = SubmitStatus::success;
    done.result = PartyFormResult::saved;
    done.saved = saved.value();
    emit(std::move(done));
}

QCoro::Task<> PartyFormCubit::remove()
{
    auto self = selfAs<PartyFormCubit>();
    if (!m_party)
        co_return;
    auto busy = state();
    busy.status = SubmitStatus::submitting;
    busy.result = PartyFormResult::none;
    emit(std::move(busy));
    const QString id = m_party->id;
    auto pending = request([this, &id] { return m_parties->del(id); });
    ApiResult<void> removed = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    // The outcome goes on top of the present state; when the delete fails, the form keeps its
    // choices and shows the message.
    auto next = state();
    if (removed) {
        next.status = SubmitStatus::success;
        next.result = PartyFormResult::deleted;
    } else {
        next.status = SubmitStatus::failure;
        next.error = removed.message();
    }
    emit(std::move(next));
}

} // namespace orvane

#include "moc_party_form_cubit.cpp"
