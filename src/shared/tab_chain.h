#pragma once

#include <QList>

class QWidget;

namespace orvane {

// The widgets inside `root` that Tab stops at, in the order of the focus chain.
QList<QWidget *> tabStopsUnder(const QWidget *root);
// Puts `stops` one after the other right after `previous` in Tab order; the widgets that followed
// `previous` follow the last of them.
void chainTabsAfter(QWidget *previous, const QList<QWidget *> &stops);

} // namespace orvane
