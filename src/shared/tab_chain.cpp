/*
 * Reads and rewires the Tab order through Qt's focus chain.
 */
#include "shared/tab_chain.h"

#include <QWidget>

namespace orvane {

QList<QWidget *> tabStopsUnder(const QWidget *root)
{
    QList<QWidget *> stops;
    if (!root)
        return stops;
    // The chain is a ring that also passes widgets outside root, so they are filtered out and the
    // walk ends back at root.
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    }
    return stops;
}

void chainTabsAfter(QWidget *previous, const QList<QWidget *> &stops)
{
    for (QWidget *stop : stops) {
        if (!stop || stop == previous)
            continue;
        // Without a previous widget, the first stop keeps its place and the others follow it.
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

} // namespace orvane
