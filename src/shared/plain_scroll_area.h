#pragma once

class QScrollArea;
class QWidget;

namespace orvane {

// A scroll area without a frame whose content takes its whole width.
QScrollArea *plainScrollArea(QWidget *parent);

} // namespace orvane
