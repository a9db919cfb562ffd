#pragma once

#include <QString>

#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace orvane {

// Captions over inputs, the way every form of the program labels its fields: the caption is the input's
// buddy (its Alt mnemonic) and gives the input its accessible name.

// The caption and the input in one column of their own, for rows of two. The input moves into the column.
QWidget *labelledColumn(const QString &label, QWidget *input, QWidget *parent = nullptr);
// The same with a little room below, for the stacked fields of a small dialog; `note`, when given, is a
// muted line under the input.
QWidget *dialogField(const QString &label, QWidget *input, const std::optional<QString> &note = std::nullopt);
// A caption and a new text box, added to `layout`.
QLineEdit *addLabelledEdit(QBoxLayout *layout, const QString &label, QWidget *parent);
// A caption and a new drop-down, added to `layout`; `caption` receives the caption when given.
QComboBox *addLabelledCombo(QBoxLayout *layout, const QString &label, QWidget *parent,
                            QLabel **caption = nullptr);

} // namespace orvane
