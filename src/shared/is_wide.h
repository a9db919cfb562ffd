#pragma once

class QWidget;

namespace orvane {

// True when the context's window is at least 1000 logical pixels wide.
bool isWide(const QWidget *context);

} // namespace orvane
