/*
 * Puts a KeyboardScope holding the page into a new layout on the screen and returns that scope.
 */
#include "shared/page_scope.h"

#include "core/keyboard/keyboard_scope.h"

#include <QVBoxLayout>

namespace orvane {

KeyboardScope *fillWithPage(QWidget *screen, const QString &name, QWidget *page,
                            std::function<void()> onNewRecord)
{
    auto *scope = new KeyboardScope(name, {{AppCommand::newRecord, std::move(onNewRecord)}}, page, screen);
    // The screen must have no layout yet, as Qt refuses a second one.
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    return scope;
}

} // namespace orvane
