#pragma once

#include <QString>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace orvane {

// The labelled inputs of the area's dialogs: a caption over the input, its buddy (Alt mnemonic and
// accessible name) set. `prefix`, when given, is shown inside the box before the text ("₹ ").
QLineEdit *addLabelledEdit(QBoxLayout *layout, const QString &label, QWidget *parent,
                           const QString &prefix = {});
QComboBox *addLabelledCombo(QBoxLayout *layout, const QString &label, QWidget *parent,
                            QLabel **caption = nullptr);
// The caption and the input in one column, for rows of two.
QWidget *labelledColumn(const QString &label, QWidget *input, QWidget *parent);

} // namespace orvane
