/*
 * Holds the choices of one item form and turns them, together with the typed values, into a
 * request. Each change copies the state, edits the copy, clears the error and emits it. Saving and
 * deleting first emit a submitting state, then wait for the repository, then emit success or
 * failure with a result that tells the listener what happened. The typed texts are not part of the
 * state: they come in with each save, so the choices and the boxes meet only in the request body.
 */
#include "features/items/item_form_cubit.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A missing value becomes an explicit JSON null, so the key stays in the body and an emptied box
// is sent as empty rather than left out.
QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The base class is built first, so it reads `item` and `settings` before they are moved into the
// members. Reading them after the moves would find them emptied.
ItemFormCubit::ItemFormCubit(ItemsRepository &repository, std::optional<Item> item, const QString &type,
                             FirmSettings settings)
    : Cubit<ItemFormState>(ItemFormState::from(item, type, settings.defaultUnit))
    , m_repository(&repository)
    , m_item(std::move(item))
    , m_settings(std::move(settings))
{ }

void ItemFormCubit::typeChanged(const QString &type)
{
    change([&](ItemFormState &s) { s.type = type; });
}

void ItemFormCubit::unitChanged(const std::optional<QString> &shortName)
{
    change([&](ItemFormState &s) { s.unit = shortName; });
}

void ItemFormCubit::categoryChanged(const std::optional<QString> &id)
{
    change([&](ItemFormState &s) { s.categoryId = id; });
}

void ItemFormCubit::saleTaxChanged(bool withTax)
{
    change([&](ItemFormState &s) { s.saleIncludesTax = withTax; });
}

void ItemFormCubit::discountTypeChanged(const QString &type)
{
    change([&](ItemFormState &s) { s.discountType = type; });
}

// Only the flag changes here. While it is off, body() sends null for both wholesale values,
// whatever numbers come in with the save.
void ItemFormCubit::wholesaleToggled(bool on)
{
    change([&](ItemFormState &s) { s.wholesale = on; });
}

void ItemFormCubit::purchaseTaxChanged(bool withTax)
{
    change([&](ItemFormState &s) { s.purchaseIncludesTax = withTax; });
}

void ItemFormCubit::gstRateChanged(std::optional<double> rate)
{
    change([&](ItemFormState &s) { s.gstRate = rate; });
}

void ItemFormCubit::openingDateChanged(const QString &isoDate)
{
    change([&](ItemFormState &s) { s.openingDate = isoDate; });
}

void ItemFormCubit::imageChanged(const std::optional<QString> &fileId)
{
    change([&](ItemFormState &s) { s.imageFileId = fileId; });
}

QJsonObject ItemFormCubit::body(const ItemTypedValues &values) const
{
    const ItemFormState &s = state();
    const auto text = [&](const QString &key) {
        return values.texts.value(key);
    };
    // A key that is missing from the hash gives an empty optional, the same as a box without a
    // number.
    const auto number = [&](const QString &key) {
        return values.numbers.value(key);
    };
    // For fields that are sent as 0 when left empty: an empty sale price goes out as 0, whereas an
    // empty MRP goes out as null.
    const auto zeroWhenNone = [&](const QString &key) {
        return number(key).value_or(0.0);
    };
    QJsonObject b;
    b.insert(u"type"_s, s.type);
    b.insert(u"name"_s, text(u"name"_s));
    b.insert(u"hsnCode"_s, text(u"hsnCode"_s));
    b.insert(u"itemCode"_s, text(u"itemCode"_s));
    b.insert(u"unit"_s, orNull(s.unit));
    b.insert(u"categoryId"_s, orNull(s.categoryId));
    b.insert(u"salePrice"_s, zeroWhenNone(u"salePrice"_s));
    b.insert(u"salePriceIncludesTax"_s, s.saleIncludesTax);
    b.insert(u"saleDiscount"_s, zeroWhenNone(u"saleDiscount"_s));
    b.insert(u"saleDiscountType"_s, s.discountType);
    b.insert(u"wholesalePrice"_s, s.wholesale ? orNull(number(u"wholesalePrice"_s)) : QJsonValue());
    b.insert(u"wholesaleMinQty"_s, s.wholesale ? orNull(number(u"wholesaleMinQty"_s)) : QJsonValue());
    b.insert(u"purchasePrice"_s, zeroWhenNone(u"purchasePrice"_s));
    b.insert(u"purchasePriceIncludesTax"_s, s.purchaseIncludesTax);
    b.insert(u"gstRate"_s, orNull(s.gstRate));
    b.insert(u"imageFileId"_s, orNull(s.imageFileId));
    // Kept for an item that has them even when the firm has since switched them off, so that they can be
    // emptied.
    if (m_settings.cessEnabled || (m_item && m_item->cessRate))
        b.insert(u"cessRate"_s, orNull(number(u"cessRate"_s)));
    if (m_settings.mrpEnabled || (m_item && m_item->mrp))
        b.insert(u"mrp"_s, orNull(number(u"mrp"_s)));
    // A product never carries a reminder, even if days were typed before the type was switched.
    // The whole number is widened to double, the number type of JSON values.
    if (s.isProduct() || !values.serviceReminderDays)
        b.insert(u"serviceReminderDays"_s, QJsonValue(QJsonValue::Null));
    else
        b.insert(u"serviceReminderDays"_s, double(*values.serviceReminderDays));
    // For a service the stock keys are left out altogether, not sent as null.
    if (s.isProduct()) {
        b.insert(u"openingQty"_s, zeroWhenNone(u"openingQty"_s));
        b.insert(u"openingPrice"_s, orNull(number(u"openingPrice"_s)));
        b.insert(u"openingDate"_s, s.openingDate);
        b.insert(u"minStock"_s, orNull(number(u"minStock"_s)));
        b.insert(u"location"_s, text(u"location"_s));
    }
    return b;
}

void ItemFormCubit::startSubmitting()
{
    // Passing through submitting also lets a listener that compares statuses tell a second failure
    // from the first.
    change([](ItemFormState &next) {
        next.status = SubmitStatus::submitting;
        next.result = ItemFormResult::none;
    });
}

QCoro::Task<> ItemFormCubit::save(ItemTypedValues values, bool andNew)
{
    // Keeps the cubit alive until the coroutine ends, as the dialog may let go of it during the
    // wait.
    auto self = selfAs<ItemFormCubit>();
    if (state().status == SubmitStatus::submitting)
        co_return;
    startSubmitting();

    const QJsonObject requestBody = body(values);
    std::optional<QString> id;
    // An edited item goes out under its own id, a new one without an id.
    if (m_item)
        id = m_item->id;
    ApiResult<Item> saved = co_await attempt(request(&ItemsRepository::save, m_repository, id, requestBody));
    // The form may have closed during the wait; nothing is emitted after that.
    if (isClosed())
        co_return;
    if (!saved) {
        // Copied from the current state, so the choices survive a failed save and can be sent
        // again.
        ItemFormState failed = state();
        failed.status = SubmitStatus::failure;
        failed.error = saved.message();
        emit(std::move(failed));
        co_return;
    }
    if (andNew) {
        // Starts from the defaults, keeping only the type. `saved` stays in this fresh state while
        // the next item is being filled in, so listeners must not take each later change for
        // another save.
        ItemFormState fresh = ItemFormState::from(std::nullopt, state().type, m_settings.defaultUnit);
        fresh.status = SubmitStatus::success;
        fresh.result = ItemFormResult::savedAndNew;
        fresh.saved = saved.value();
        emit(std::move(fresh));
        co_return;
    }
    ItemFormState done = state();
    done.status = SubmitStatus::success;
    done.result = ItemFormResult::saved;
    done.saved = saved.value();
    emit(std::move(done));
}

QCoro::Task<> ItemFormCubit::remove()
{
    auto self = selfAs<ItemFormCubit>();
    // A form for a new item has nothing to delete, and m_item is dereferenced below.
    if (!m_item)
        co_return;
    startSubmitting();
    ApiResult<void> done = co_await attempt(request(&ItemsRepository::del, m_repository, m_item->id));
    if (isClosed())
        co_return;
    ItemFormState next = state();
    if (done) {
        next.status = SubmitStatus::success;
        next.result = ItemFormResult::deleted;
    } else {
        next.status = SubmitStatus::failure;
        next.error = done.message();
    }
    emit(std::move(next));
}

} // namespace orvane
