/*
 * Keeps the type, date and save status of one stock adjustment and sends it through the
 * repository. Changes are made on a copy of the state that is then emitted whole. A failed
 * submit() sets m_unsure, which closed() later turns into one notice.
 */
#include "features/items/adjust_stock_cubit.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"
#include "shared/format.h"

#include <QDate>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

AdjustStockState started()
{
    AdjustStockState s;
    s.date = isoDate(QDate::currentDate());
    return s;
}

} // namespace

AdjustStockCubit::AdjustStockCubit(ItemsRepository &repository, QString itemId)
    : Cubit<AdjustStockState>(started())
    , m_repository(&repository)
    , m_itemId(std::move(itemId))
{ }

void AdjustStockCubit::typeChanged(const QString &type)
{
    AdjustStockState next = state();
    next.type = type;
    next.error.reset();
    emit(std::move(next));
}

void AdjustStockCubit::dateChanged(const QString &isoDate)
{
    AdjustStockState next = state();
    next.date = isoDate;
    next.error.reset();
    emit(std::move(next));
}

QJsonObject AdjustStockCubit::body(double quantity, std::optional<double> pricePerUnit,
                                   const QString &notes) const
{
    // The price key is present in every body, as null when no price was given. The test is on the
    // optional and not on its number, so a price of 0 is sent as 0.
    return {{u"type"_s, state().type},
            {u"quantity"_s, quantity},
            {u"pricePerUnit"_s, pricePerUnit ? QJsonValue(*pricePerUnit) : QJsonValue(QJsonValue::Null)},
            {u"date"_s, state().date},
            {u"notes"_s, notes.trimmed()}};
}

QCoro::Task<> AdjustStockCubit::submit(double quantity, std::optional<double> pricePerUnit, QString notes)
{
    auto self = selfAs<AdjustStockCubit>();
    if (state().status == SubmitStatus::submitting)
        co_return;
    AdjustStockState submitting = state();
    submitting.status = SubmitStatus::submitting;
    submitting.error.reset();
    emit(std::move(submitting));
    const QJsonObject requestBody = body(quantity, pricePerUnit, notes);
    ApiResult<void> done =
        co_await attempt(request(&ItemsRepository::adjust, m_repository, m_itemId, requestBody));
    if (isClosed())
        co_return;
    // The state is read again after the await, so a type or date changed while the request ran is
    // kept.
    AdjustStockState next = state();
    next.status = done ? SubmitStatus::success : SubmitStatus::failure;
    // A later save that succeeds clears the doubt left by an earlier failure.
    m_unsure = !done;
    if (!done)
        next.error = done.message();
    emit(std::move(next));
}

void AdjustStockCubit::closed()
{
    // The exchange clears the flag, so a second call announces nothing.
    if (std::exchange(m_unsure, false))
        m_repository->announceUnsureWrite();
}

} // namespace orvane
