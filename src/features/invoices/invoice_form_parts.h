#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace orvane {

// Small pieces the editor's sections share.
namespace invoice_form {

// `input` with `caption` above it (the caption is the input's buddy and accessible name).
QWidget *labelled(const QString &caption, QWidget *input, QWidget *parent = nullptr);
// A label on the left and a right-aligned figure in a 180 pixel column on the right; returns the row and
// hands back the figure label.
QWidget *figureRow(const QString &caption, QLabel **figure, QWidget *parent = nullptr);
// A label on the left and `input` in the 180 pixel column on the right.
QWidget *inputRow(QWidget *label, QWidget *input, QWidget *parent = nullptr);
// Selects the entry whose data equals `value` (as text), or -1; never reports a choice.
void selectData(QComboBox *box, const QString &value);

} // namespace invoice_form

} // namespace orvane
