/*
 * Builds the name field for adding or renaming a category and hands it to the shared submit
 * dialog. That dialog gets three pieces: one that builds the content, one that saves, and one that
 * reports the saved category. Cancelling is reported separately, through the dialog's rejected
 * signal.
 */
#include "features/expenses/expense_category_dialog.h"

#include "data/repositories/expenses_repository.h"
#include "features/expenses/expense_fields.h"
#include "shared/field_validator.h"
#include "shared/submit_dialog.h"
#include "shared/validators.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvane {

QDialog *showExpenseCategoryDialog(QWidget *context, ExpensesRepository &repository,
                                   const std::optional<ExpenseCategory> &category,
                                   std::function<void(const std::optional<ExpenseCategory> &)> onDone)
{
    auto *name = new QLineEdit;
    name->setObjectName(u"expenseCategoryName"_s);
    if (category)
        name->setText(category->name);
    QWidget *nameBox = expenseLabelled(u"Expense Category"_s, name);
    FieldValidator::attach(name, Validators::required(u"Name"_s));
    auto build = [nameBox, name](std::function<void()> submit) {
        // Lets Enter in the name field submit the dialog.
        QObject::connect(name, &QLineEdit::returnPressed, name, [submit] { submit(); });
        name->setFocus();
        return QList<QWidget *> {nameBox};
    };
    // The save action keeps this bare pointer, so the repository must outlive the dialog.
    ExpensesRepository *repo = &repository;
    // Stays empty for a new category; an edit passes the id of the one being renamed.
    std::optional<QString> id;
    if (category)
        id = category->id;
    auto action = [repo, id, name] {
        return repo->saveCategory(id, name->text().trimmed());
    };
    std::function<void(const ExpenseCategory &)> onSaved;
    if (onDone)
        onSaved = [onDone](const ExpenseCategory &saved) {
            onDone(saved);
        };
    auto *dialog = showSubmitDialog<ExpenseCategory>(
        context, category ? u"Edit Expense Category"_s : u"Add Expense Category"_s, build, action, onSaved);
    if (onDone) {
        // With context as the receiver, the connection ends when context is destroyed and onDone
        // is not called after that.
        QObject::connect(dialog, &QDialog::rejected, context, [onDone] { onDone(std::nullopt); });
    }
    return dialog;
}

} // namespace orvane
