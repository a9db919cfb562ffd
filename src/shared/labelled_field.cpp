/*
 * Pairs captions with inputs in two ways. captionedBox wraps both in a new widget, and column adds
 * an optional note for labelledColumn and dialogField; the addLabelled functions create the input
 * themselves and append to a layout the caller already has.
 */
#include "shared/labelled_field.h"

#include "shared/helper_text.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace orvane {

QWidget *captionedBox(const QString &label, QWidget *input, QWidget *parent, int bottomMargin, int spacing)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, bottomMargin);
    // A negative spacing leaves the layout's default gap from the style in place.
    if (spacing >= 0)
        layout->setSpacing(spacing);
    auto *caption = new QLabel(label, box);
    caption->setBuddy(input);
    input->setAccessibleName(label);
    // The box now owns the input, so deleting the box deletes the input too.
    input->setParent(box);
    layout->addWidget(caption);
    layout->addWidget(input);
    return box;
}

namespace {

QWidget *column(const QString &label, QWidget *input, QWidget *parent, int bottomMargin,
                const std::optional<QString> &note)
{
    QWidget *box = captionedBox(label, input, parent, bottomMargin);
    // The note joins the same layout, so the bottom margin falls under the note and not between it
    // and the input.
    if (note)
        box->layout()->addWidget(new HelperText(*note, box));
    return box;
}

} // namespace

QWidget *labelledColumn(const QString &label, QWidget *input, QWidget *parent)
{
    return column(label, input, parent, 0, std::nullopt);
}

QWidget *dialogField(const QString &label, QWidget *input, const std::optional<QString> &note)
{
    // The box has no parent yet: the caller has to put it into a layout or widget that takes it
    // over.
    return column(label, input, nullptr, 6, note);
}

QHBoxLayout *fieldPair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    // Equal stretch factors share the width. The row has no parent either, so the caller adds it
    // to a layout.
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

QLineEdit *addLabelledEdit(QBoxLayout *layout, const QString &label, QWidget *parent)
{
    auto *caption = new QLabel(label, parent);
    auto *edit = new QLineEdit(parent);
    caption->setBuddy(edit);
    edit->setAccessibleName(label);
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

} // namespace orvane
