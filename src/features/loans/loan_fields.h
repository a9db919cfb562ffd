#pragma once

#include <QString>

class QBoxLayout;
class QLineEdit;
class QWidget;

namespace orvane {

// A caption over a text box (its buddy and accessible name set), added to `layout`.
QLineEdit *addLoanEdit(QBoxLayout *layout, const QString &label, QWidget *parent);
// The caption and the box in a column of their own, for rows of two.
QWidget *loanColumn(const QString &label, QLineEdit *edit, QWidget *parent);

} // namespace orvane
