/*
 * Builds the form for one expense item and turns its fields into the JSON body that is saved. The
 * fields are made and filled first; showSubmitDialog then gets a build callback that lays them out
 * and an action callback that reads them and calls saveItemDef. Both callbacks share the field
 * pointers and the withGst flag, which decides whether the HSN and rate fields take part.
 */
#include "features/expenses/expense_item_dialog.h"

#include "data/models/gst.h"
#include "data/repositories/expenses_repository.h"
#include "features/expenses/expense_fields.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/number_input.h"
#include "shared/submit_dialog.h"
#include "shared/validators.h"

#include <QComboBox>
#include <QJsonValue>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvane {

QJsonObject expenseItemBody(const QString &name, const QString &price, const QString &hsnCode,
                            std::optional<double> gstRate)
{
    return {{u"name"_s, name.trimmed()},
            {u"price"_s, parseNum(price).value_or(0)},
            {u"hsnCode"_s, hsnCode.trimmed()},
            {u"gstRate"_s, gstRate ? QJsonValue(*gstRate) : QJsonValue(QJsonValue::Null)}};
}

QDialog *showExpenseItemDialog(QWidget *context, ExpensesRepository &repository, bool firmGst,
                               const std::optional<ExpenseItemDef> &item,
                               std::function<void(const QList<ExpenseItemDef> &)> onSaved)
{
    auto *name = new QLineEdit;
    name->setObjectName(u"itemName"_s);
    name->setPlaceholderText(u"e.g. Petrol, Tea, Courier"_s);
    QWidget *nameBox = expenseLabelled(u"Item Name *"_s, name);
    FieldValidator::attach(name, Validators::required(u"Name"_s));

    auto *price = new QLineEdit;
    price->setObjectName(u"itemPrice"_s);
    price->setAlignment(Qt::AlignRight);
    price->setPlaceholderText(u"₹ "_s);
    acceptOnlyNumbers(price);
    QWidget *priceBox = expenseLabelled(u"Usual Price"_s, price,
                                        u"Filled in when you pick this item; can be changed each time"_s);
    NumberOptions priceRule;
    priceRule.nonNegative = true;
    FieldValidator::attach(price, Validators::number(u"Price"_s, priceRule));

    // An item with a stored rate keeps its GST fields even when the firm does not use GST, so the
    // rate can still be seen and cleared.
    const bool withGst = firmGst || (item && item->gstRate);
    auto *hsn = new QLineEdit;
    hsn->setObjectName(u"itemHsn"_s);
    QWidget *hsnBox = expenseLabelled(u"HSN / SAC"_s, hsn);
    FieldValidator::attach(hsn, Validators::hsn());
    auto *rate = new QComboBox;
    rate->setObjectName(u"itemGstRate"_s);
    rate->addItem(gstRateLabel(std::nullopt, GstNoRateLabel::Forms), QVariant());
    for (double r : gstRateChoices())
        rate->addItem(gstRateLabel(r), r);
    QWidget *rateBox = expenseLabelled(u"GST Rate"_s, rate);

    // The rate the dialog holds: the stored one (even one off the list) until another choice is made.
    auto held = std::make_shared<std::optional<double>>();
    if (item) {
        name->setText(item->name);
        // A price of 0 shows as an empty box, and an empty box is sent as 0 again.
        price->setText(item->price == 0 ? QString() : numText(item->price));
        hsn->setText(item->hsnCode.value_or(QString()));
        *held = item->gstRate;
        // findData gives -1 for a stored rate that is not among the choices; the box then shows
        // row 0, the no-rate entry, while held keeps the stored rate for saving.
        const int index = item->gstRate ? rate->findData(*item->gstRate) : 0;
        rate->setCurrentIndex(index < 0 ? 0 : index);
    }
    // activated fires only when the user picks an entry, so the setCurrentIndex above leaves held
    // alone.
    QObject::connect(rate, &QComboBox::activated, rate, [rate, held](int index) {
        const QVariant data = rate->itemData(index);
        *held = data.isValid() ? std::optional<double>(data.toDouble()) : std::nullopt;
    });

    auto build = [=](std::function<void()> submit) {
        QObject::connect(price, &QLineEdit::returnPressed, price, [submit] { submit(); });
        QList<QWidget *> inputs {nameBox, priceBox};
        if (withGst)
            inputs << hsnBox << rateBox;
        else {
            // Boxes left out of the list are deleted here, so build must run only once and hsn and
            // rate must not be touched afterwards.
            delete hsnBox;
            delete rateBox;
        }
        name->setFocus();
        return inputs;
    };
    ExpensesRepository *repo = &repository;
    std::optional<QString> id;
    if (item)
        id = item->id;
    // The body always has an hsnCode, so with the field hidden the stored code goes back as it
    // was: renaming an item with code 2710 and no rate still sends 2710.
    const QString storedCode = item ? item->hsnCode.value_or(QString()) : QString();
    auto action = [repo, id, name, price, hsn, held, withGst, storedCode] {
        return repo->saveItemDef(
            id, expenseItemBody(name->text(), price->text(), withGst ? hsn->text() : storedCode, *held));
    };
    return showSubmitDialog<QList<ExpenseItemDef>>(
        context, item ? u"Edit Expense Item"_s : u"Add Expense Item"_s, build, action, std::move(onSaved));
}

} // namespace orvane
