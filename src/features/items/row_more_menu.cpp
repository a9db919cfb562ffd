/*
 * Appends a flat icon button with an empty drop-down menu to a row's layout, and hands that menu
 * to the caller.
 */
#include "features/items/row_more_menu.h"

#include "shared/app_icons.h"
#include "shared/design/app_surface.h"

#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvane {

QMenu *addRowMoreMenu(QBoxLayout *line, QWidget *row)
{
    auto *more = new QToolButton(row);
    more->setIcon(AppIcons::named(u"more_vert"_s));
    more->setToolTip(u"More"_s);
    more->setAccessibleName(u"More"_s);
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    AppSurface::set(more, AppSurface::Kind::bareMenuButton);
    // QToolButton::setMenu takes no ownership; with the button as parent, the menu goes when the
    // button goes.
    auto *menu = new QMenu(more);
    more->setMenu(menu);
    line->addWidget(more);
    return menu;
}

} // namespace orvane
