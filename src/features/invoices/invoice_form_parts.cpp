/*
 * Builds the caption, figure and input rows that the editor's sections are laid out from, and sets
 * a combo box from stored data. The rows own what is put in them: adding a widget to a row's
 * layout makes it the row's child, deleted with it.
 */
#include "features/invoices/invoice_form_parts.h"

#include "shared/design/app_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane::invoice_form {

QWidget *labelled(const QString &caption, QWidget *input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *label = new QLabel(caption, box);
    label->setObjectName(QStringLiteral("caption"));
    AppText::setRoles(label, {AppText::Role::label, AppText::Role::caption});
    label->setBuddy(input);
    // A name the input already carries wins over the caption.
    if (input->accessibleName().isEmpty())
        input->setAccessibleName(caption);
    layout->addWidget(label);
    layout->addWidget(input);
    return box;
}

QWidget *figureRow(const QString &caption, QLabel **figure, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *label = new QLabel(caption, row);
    auto *value = new QLabel(row);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFixedWidth(180);
    value->setAccessibleName(caption);
    // The stretch gives the caption all spare width, so the fixed columns of stacked rows line up
    // with those of `inputRow`.
    layout->addWidget(label, 1);
    layout->addWidget(value);
    // Callers that never update the figure may pass null.
    if (figure)
        *figure = value;
    return row;
}

QWidget *inputRow(QWidget *label, QWidget *input, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(label, 1);
    input->setFixedWidth(180);
    layout->addWidget(input);
    return row;
}

void selectData(QComboBox *box, const QString &value)
{
    // Stays -1 without a match, which clears the selection; among duplicates the first wins.
    int at = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toString() == value) {
            at = i;
            break;
        }
    }
    // A changed index emits currentIndexChanged but not activated, which Qt keeps for the user's
    // own choice.
    if (box->currentIndex() != at)
        box->setCurrentIndex(at);
}

} // namespace orvane::invoice_form
