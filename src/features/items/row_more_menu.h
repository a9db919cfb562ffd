#pragma once

class QBoxLayout;
class QMenu;
class QWidget;

namespace orvane {

// The "More" button (three dots) at the end of `line`, a row of the catalogue's lists; returns its menu,
// which opens on a click, for the caller to fill.
QMenu *addRowMoreMenu(QBoxLayout *line, QWidget *row);

} // namespace orvane
