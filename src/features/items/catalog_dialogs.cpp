/*
 * Builds the small dialogs that save a category or add a unit. Each makes its fields with
 * validators, then gives showSubmitDialog() a function that supplies the field widgets and another
 * that starts the repository call. The saved callback goes to that dialog, while the cancelled one
 * is tied to its rejected signal.
 */
#include "features/items/catalog_dialogs.h"

#include "data/repositories/items_repository.h"
#include "shared/field_validator.h"
#include "shared/labelled_field.h"
#include "shared/submit_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

template<typename T>
void whenCancelled(SubmitDialog<T> *dialog, std::function<void()> onCancelled)
{
    // Calling an empty std::function throws, so without a callback no connection is made.
    if (!onCancelled)
        return;
    QObject::connect(dialog, &QDialog::rejected, dialog, [onCancelled] { onCancelled(); });
}

} // namespace

void showCategoryDialog(QWidget *context, ItemsRepository &repository,
                        const std::optional<Category> &category,
                        std::function<void(const Category &)> onSaved, std::function<void()> onCancelled)
{
    auto *name = new QLineEdit;
    name->setObjectName(u"categoryName"_s);
    if (category)
        name->setText(category->name);
    QWidget *nameBox = dialogField(u"Category Name"_s, name);
    FieldValidator::attach(name, Validators::required(u"Name"_s));
    auto build = [nameBox, name](std::function<void()>) {
        name->setFocus();
        return QList<QWidget *> {nameBox};
    };
    // The lambda captures a pointer, since capturing the reference by value would copy the
    // repository. The repository must therefore outlive the dialog.
    ItemsRepository *repo = &repository;
    // The id is copied because category is a reference that may be gone by the time the user
    // saves. An empty id stands for a new category.
    std::optional<QString> id;
    if (category)
        id = category->id;
    // The box is read when the action runs, not when the dialog opens, so the request carries the
    // text as it is then.
    auto action = [repo, id, name] {
        return repo->saveCategory(id, name->text().trimmed());
    };
    auto *dialog = showSubmitDialog<Category>(context, category ? u"Edit Category"_s : u"Add Category"_s,
                                              build, action, std::move(onSaved));
    whenCancelled(dialog, std::move(onCancelled));
}

void showUnitDialog(QWidget *context, ItemsRepository &repository, std::function<void(const Unit &)> onSaved,
                    std::function<void()> onCancelled)
{
    auto *name = new QLineEdit;
    name->setObjectName(u"unitName"_s);
    name->setPlaceholderText(u"e.g. Kilograms"_s);
    QWidget *nameBox = dialogField(u"Unit Name"_s, name);
    FieldValidator::attach(name, Validators::required(u"Name"_s));
    auto *shortName = new QLineEdit;
    shortName->setObjectName(u"unitShortName"_s);
    shortName->setPlaceholderText(u"e.g. KG"_s);
    // Typed in capitals: what is shown is what is sent.
    QObject::connect(shortName, &QLineEdit::textEdited, shortName, [shortName](const QString &text) {
        const QString upper = text.toUpper();
        // setText() moves the cursor to the end, so its place is saved and put back: typing "a"
        // inside "KG" gives "KaG" with the cursor at 2, and "KAG" keeps it at 2. setText() does
        // not emit textEdited, so the handler does not call itself.
        if (upper != text) {
            const int at = shortName->cursorPosition();
            shortName->setText(upper);
            shortName->setCursorPosition(at);
        }
    });
    QWidget *shortBox = dialogField(u"Short Name"_s, shortName);
    FieldValidator::attach(shortName, Validators::required(u"Short name"_s));
    auto build = [nameBox, shortBox, name](std::function<void()>) {
        name->setFocus();
        return QList<QWidget *> {nameBox, shortBox};
    };
    ItemsRepository *repo = &repository;
    auto action = [repo, name, shortName] {
        // Upper-cased again because textEdited does not fire for text set by code, which would
        // otherwise be sent as it stands.
        return repo->createUnit(name->text().trimmed(), shortName->text().trimmed().toUpper());
    };
    auto *dialog = showSubmitDialog<Unit>(context, u"Add Unit"_s, build, action, std::move(onSaved));
    whenCancelled(dialog, std::move(onCancelled));
}

} // namespace orvane
