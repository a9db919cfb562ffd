/*
 * Moves stock between two stores through a form. The products are fetched first, and only a
 * successful answer opens the form, whose fields are read when it is submitted and turned into the
 * JSON body. The main store has no id: it is an empty string in the combos, nullopt between the
 * functions and null in the body.
 */
#include "features/stock/transfer_dialog.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"
#include "shared/date_field.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/labelled_field.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/submit_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Turns the main store's empty string into nullopt; any other id comes back unchanged.
std::optional<QString> storeOf(const QComboBox *combo)
{
    const QVariant value = combo->currentData();
    return value.isValid() && !value.toString().isEmpty() ? std::optional<QString>(value.toString())
                                                          : std::nullopt;
}

// Takes the body by value because the coroutine can suspend, and a reference to the caller's
// temporary would then dangle. The plain true gives showSubmitDialog<bool> its result.
QCoro::Task<bool> transfer(ItemsRepository *repository, QJsonObject body)
{
    co_await repository->transferStock(std::move(body));
    co_return true;
}

void openTransfer(QWidget *context, ItemsRepository *repository, const QList<Godown> &godowns,
                  const QList<Item> &products)
{
    auto *item = new QComboBox;
    item->setObjectName(u"transferItem"_s);
    // The blank first row carries an invalid QVariant, so no product is chosen until the user
    // picks one.
    item->addItem(QString(), QVariant());
    const QFontMetrics metrics(item->font());
    // Long names are cut to 300 pixels with an ellipsis. The id sits in the row's data, so the cut
    // does not affect what is sent.
    for (const Item &p : products)
        item->addItem(metrics.elidedText(p.name, Qt::ElideRight, 300), p.id);
    item->setCurrentIndex(0);
    QWidget *itemBox = dialogField(u"Item *"_s, item);
    FieldValidator::attach(item, Validators::choose(u"item"_s));

    auto *from = new QComboBox;
    from->setObjectName(u"transferFrom"_s);
    auto *to = new QComboBox;
    to->setObjectName(u"transferTo"_s);
    for (QComboBox *combo : {from, to}) {
        for (const Godown &g : godowns)
            combo->addItem(g.name, g.id ? QVariant(*g.id) : QVariant(QString()));
    }
    // From the main store, to the second store of the list.
    from->setCurrentIndex(std::max(0, from->findData(QString())));
    // Index 1 is the second store; with fewer than two stores, -1 leaves the box unselected.
    to->setCurrentIndex(godowns.size() >= 2 ? 1 : -1);
    QWidget *fromBox = dialogField(u"From"_s, from);
    QWidget *toBox = dialogField(u"To"_s, to);
    FieldValidator::attach(
        to, [to] { return to->currentIndex() < 0 ? QVariant() : to->currentData(); },
        [from, to](const QVariant &) -> std::optional<QString> {
            if (to->currentIndex() < 0)
                return std::nullopt;
            return sameStoreProblem(storeOf(from), storeOf(to));
        });

    auto *quantity = new QLineEdit;
    quantity->setObjectName(u"transferQuantity"_s);
    acceptOnlyNumbers(quantity);
    QWidget *quantityBox = dialogField(u"Quantity *"_s, quantity);
    FieldValidator::attach(quantity, Validators::number(u"Quantity"_s, {.required = true, .positive = true}));
    auto *batch = new QLineEdit;
    batch->setObjectName(u"transferBatch"_s);
    QWidget *batchBox = dialogField(u"Batch (optional)"_s, batch);
    auto *pair = new QWidget;
    auto *pairLayout = new QHBoxLayout(pair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->addWidget(quantityBox, 1);
    pairLayout->addWidget(batchBox, 1);
    // Starts at today by the local clock. The change callback is empty because the action reads
    // the date itself.
    auto *date = new DateField(u"Date"_s, isoDate(QDate::currentDate()), [](const QString &) {});

    auto build = [itemBox, fromBox, toBox, pair, date, item](std::function<void()>) {
        item->setFocus();
        return QList<QWidget *> {itemBox, fromBox, toBox, pair, date};
    };
    // Captures the widgets as pointers, so their contents are read when the action runs, not when
    // the form is built.
    auto action = [repository, item, from, to, quantity, batch, date] {
        return transfer(repository,
                        transferBody(item->currentData().toString(), storeOf(from), storeOf(to),
                                     parseNum(quantity->text()).value_or(0), date->value(), batch->text()));
    };
    showSubmitDialog<bool>(context, u"Transfer Stock"_s, build, action);
}

} // namespace

QJsonObject transferBody(const QString &itemId, const std::optional<QString> &fromGodownId,
                         const std::optional<QString> &toGodownId, double quantity, const QString &date,
                         const QString &batch)
{
    // Both store keys are present in every body, with an explicit null for the main store, unlike
    // the batch, whose key may be missing.
    QJsonObject body {
        {u"itemId"_s, itemId},
        {u"fromGodownId"_s, fromGodownId ? QJsonValue(*fromGodownId) : QJsonValue(QJsonValue::Null)},
        {u"toGodownId"_s, toGodownId ? QJsonValue(*toGodownId) : QJsonValue(QJsonValue::Null)},
        {u"quantity"_s, quantity},
        {u"date"_s, date}};
    // Trimming before the test makes a batch of spaces count as none, while " B7 " goes out as
    // "B7".
    if (!batch.trimmed().isEmpty())
        body.insert(u"batchNo"_s, batch.trimmed());
    return body;
}

// Two empty optionals compare equal, so main store to main store is reported, while the main store
// against any id is not.
std::optional<QString> sameStoreProblem(const std::optional<QString> &from, const std::optional<QString> &to)
{
    if (from == to)
        return u"The two stores must be different"_s;
    return std::nullopt;
}

void showTransferDialog(QWidget *context, ItemsRepository &repository, const QList<Godown> &godowns)
{
    ItemsRepository *repo = &repository;
    // Becomes null when the page is destroyed, so a late answer is dropped. The store list is
    // copied into the callback because the caller's list may be gone by then; the repository is
    // held by pointer and must live on.
    QPointer<QWidget> page(context);
    QCoro::connect(attempt(repo->list(u"product"_s)), context,
                   [page, repo, godowns](const ApiResult<QList<Item>> &products) {
                       if (!page)
                           return;
                       if (!products) {
                           showError(page, products.message());
                           return;
                       }
                       openTransfer(page, repo, godowns, products.value());
                   });
}

} // namespace orvane
