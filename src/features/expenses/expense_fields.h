#pragma once

#include <QString>

class QWidget;

namespace orvane {

// `input` under its caption, which names it for screen readers and gives it the caption's mnemonic.
QWidget *expenseLabelled(const QString &label, QWidget *input, const QString &note = {});

} // namespace orvane
