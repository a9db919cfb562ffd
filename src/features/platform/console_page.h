#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace orvane {

// The scrolling column of a console screen: a borderless scroll area, the page inside it (set as its widget
// once filled) and the page's padded layout.
struct ConsolePage
{
    QScrollArea *scroll;
    QWidget *page;
    QVBoxLayout *layout;
};

ConsolePage consolePage();

} // namespace orvane
