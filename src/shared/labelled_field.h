#pragma once

#include <QString>

#include <optional>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace orvane {

// Captions over inputs, the way every form of the program labels its fields: the caption is the input's
// buddy (its Alt mnemonic) and gives the input its accessible name.

// The caption over the input in a box of their own; the input moves into the box. `bottomMargin` leaves room
// under the input and `spacing`, when not negative, sets the gap between caption and input. A note goes under
// the input through the box's layout.
QWidget *captionedBox(const QString &label, QWidget *input, QWidget *parent, int bottomMargin,
                      int spacing = -1);
// The caption and the input in one column of their own, for rows of two. The input moves into the column.
QWidget *labelledColumn(const QString &label, QWidget *input, QWidget *parent = nullptr);
// The same with a little room below, for the stacked fields of a small dialog; `note`, when given, is a
// muted line under the input.
QWidget *dialogField(const QString &label, QWidget *input, const std::optional<QString> &note = std::nullopt);
// Two fields side by side, sharing the width evenly.
QHBoxLayout *fieldPair(QWidget *left, QWidget *right);
// A caption and a new text box, added to `layout`.
QLineEdit *addLabelledEdit(QBoxLayout *layout, const QString &label, QWidget *parent);
// A caption and a new drop-down, added to `layout`; `caption` receives the caption when given.
QComboBox *addLabelledCombo(QBoxLayout *layout, const QString &label, QWidget *parent,
                            QLabel **caption = nullptr);

} // namespace orvane
