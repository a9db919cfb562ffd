/*
 * Holds the company profile between the server and the form. load() and save() both end in apply()
 * on success, which rebuilds the whole state from the firm the repository returned. In between,
 * the setters change one held choice at a time through change(), and save() merges those choices
 * into the text values handed in by the caller.
 */
#include "features/company/company_cubit.h"

#include "core/api_result.h"
#include "core/state_marks.h"
#include "data/repositories/firm_repository.h"
#include "session/auth_bloc.h"

#include <QJsonValue>

#include <nlohmann/json.hpp>

namespace orvane {

CompanyCubit::CompanyCubit(FirmRepository &repository, std::shared_ptr<AuthBloc> session, QObject *parent)
    : Cubit(CompanyState {}, parent)
    , m_repository(&repository)
    , m_session(std::move(session))
{ }

QCoro::Task<> CompanyCubit::load()
{
    auto self = selfAs<CompanyCubit>();
    emit(reloading(state()));
    auto pending = request([this] { return m_repository->get(); });
    ApiResult<Firm> firm = co_await attempt(std::move(pending));
    if (firm) {
        apply(firm.value(), SubmitStatus::idle);
        co_return;
    }
    // The current state is copied, so whatever firm and choices it holds survive a failed load.
    auto failed = state();
    failed.loadStatus = LoadStatus::failure;
    failed.error = firm.message();
    emit(std::move(failed));
}

void CompanyCubit::apply(const Firm &firm, SubmitStatus submitStatus)
{
    // Starting from an empty state drops an old error and replaces every held choice with the
    // firm's own value. An empty books date becomes nullopt, so "not set" has one form only.
    CompanyState s;
    s.loadStatus = LoadStatus::success;
    s.submitStatus = submitStatus;
    s.firm = firm;
    s.businessType = firm.businessType;
    s.businessCategory = firm.businessCategory;
    s.stateCode = firm.stateCode;
    s.booksStartDate =
        firm.booksStartDate.isEmpty() ? std::nullopt : std::optional<QString>(firm.booksStartDate);
    s.logoFileId = firm.logoFileId;
    s.signatureFileId = firm.signatureFileId;
    emit(std::move(s));
}

// Does nothing before a firm is loaded. Typed text is not held here, so the caller must refill its
// own boxes.
void CompanyCubit::reset()
{
    if (state().firm)
        apply(*state().firm, SubmitStatus::idle);
}

// Each setter passes through here, so a new choice also clears the last error.
template<typename F>
void CompanyCubit::change(F edit)
{
    auto s = state();
    edit(s);
    s.error.reset();
    emit(std::move(s));
}

void CompanyCubit::businessTypeChanged(std::optional<QString> value)
{
    change([&value](CompanyState &s) { s.businessType = std::move(value); });
}

void CompanyCubit::businessCategoryChanged(std::optional<QString> value)
{
    change([&value](CompanyState &s) { s.businessCategory = std::move(value); });
}

void CompanyCubit::stateChanged(std::optional<QString> code)
{
    change([&code](CompanyState &s) { s.stateCode = std::move(code); });
}

void CompanyCubit::booksStartDateChanged(QString date)
{
    change([&date](CompanyState &s) { s.booksStartDate = std::move(date); });
}

void CompanyCubit::logoChanged(std::optional<QString> fileId)
{
    change([&fileId](CompanyState &s) { s.logoFileId = std::move(fileId); });
}

void CompanyCubit::signatureChanged(std::optional<QString> fileId)
{
    change([&fileId](CompanyState &s) { s.signatureFileId = std::move(fileId); });
}

QCoro::Task<> CompanyCubit::save(QJsonObject body)
{
    auto self = selfAs<CompanyCubit>();
    // One save at a time: a second call while the first is running ends here without a request.
    if (state().submitStatus == SubmitStatus::submitting)
        co_return;
    auto busy = state();
    busy.submitStatus = SubmitStatus::submitting;
    busy.error.reset();
    emit(std::move(busy));

    // An unset choice is sent as an empty string, while an unset date or picture id goes out as
    // null.
    const auto text = [](const std::optional<QString> &v) {
        return QJsonValue(v.value_or(QString()));
    };
    const auto orNull = [](const std::optional<QString> &v) {
        return v ? QJsonValue(*v) : QJsonValue();
    };
    body.insert(QStringLiteral("businessType"), text(state().businessType));
    body.insert(QStringLiteral("businessCategory"), text(state().businessCategory));
    body.insert(QStringLiteral("stateCode"), text(state().stateCode));
    body.insert(QStringLiteral("booksStartDate"), orNull(state().booksStartDate));
    body.insert(QStringLiteral("logoFileId"), orNull(state().logoFileId));
    body.insert(QStringLiteral("signatureFileId"), orNull(state().signatureFileId));

    auto pending = request([this, &body] { return m_repository->update(orderedJsonOf(body)); });
    ApiResult<Firm> saved = co_await attempt(std::move(pending));
    if (saved) {
        apply(saved.value(), SubmitStatus::success);
        m_session->add(AuthFirmRenamed {saved->name});
        co_return;
    }
    // Built from the state after the wait, so choices changed while the save ran are kept.
    auto failed = state();
    failed.submitStatus = SubmitStatus::failure;
    failed.error = saved.message();
    emit(std::move(failed));
}

} // namespace orvane

#include "moc_company_cubit.cpp"
