/*
 * Builds captioned inputs for dialogs, each caption tied to its input as buddy and its text reused
 * as the accessible name. Two helpers append a caption and a new input to the caller's layout; the
 * third wraps an existing input in a column of its own, which the caller still has to place.
 */
#include "features/cash_bank/cash_bank_fields.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace orvane {

namespace {

void addPrefix(QLineEdit *edit, const QString &prefix)
{
    if (prefix.isEmpty())
        return;
    // A child of the edit, so it is drawn over the box and deleted with it.
    auto *mark = new QLabel(prefix, edit);
    mark->setStyleSheet(QStringLiteral("color: #6B7280; background: transparent;"));
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->move(8, 0);
    mark->setFixedHeight(edit->sizeHint().height());
    // The left margin follows the prefix's width, so a mark 12 pixels wide gives 14.
    edit->setTextMargins(mark->sizeHint().width() + 2, 0, 0, 0);
}

} // namespace

QLineEdit *addLabelledEdit(QBoxLayout *layout, const QString &label, QWidget *parent, const QString &prefix)
{
    auto *caption = new QLabel(label, parent);
    auto *edit = new QLineEdit(parent);
    caption->setBuddy(edit);
    edit->setAccessibleName(label);
    addPrefix(edit, prefix);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

QComboBox *addLabelledCombo(QBoxLayout *layout, const QString &label, QWidget *parent, QLabel **captionOut)
{
    auto *caption = new QLabel(label, parent);
    auto *combo = new QComboBox(parent);
    caption->setBuddy(combo);
    combo->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(combo);
    if (captionOut)
        *captionOut = caption;
    return combo;
}

QWidget *labelledColumn(const QString &label, QWidget *input, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, column);
    caption->setBuddy(input);
    input->setAccessibleName(label);
    input->setParent(column);
    layout->addWidget(caption);
    layout->addWidget(input);
    return column;
}

} // namespace orvane
