/*
 * Both functions pair a caption with a text box and tie them by buddy and accessible name; one
 * adds the pair to a given layout, the other wraps it in a column widget.
 */
#include "features/loans/loan_fields.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace orvane {

QLineEdit *addLoanEdit(QBoxLayout *layout, const QString &label, QWidget *parent)
{
    auto *caption = new QLabel(label, parent);
    auto *edit = new QLineEdit(parent);
    caption->setBuddy(edit);
    edit->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

QWidget *loanColumn(const QString &label, QLineEdit *edit, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, column);
    caption->setBuddy(edit);
    // The caller's box moves under the column, so it is shown and deleted with it.
    edit->setParent(column);
    edit->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return column;
}

} // namespace orvane
