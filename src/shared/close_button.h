#pragma once

class QBoxLayout;
class QDialog;
class QToolButton;

namespace orvane {

// The close button at the end of `header`, a dialog's top line: named "Close", out of the Tab order (Escape
// closes and the form opens on its first field) and rejecting `dialog`. The caller gives it its look.
QToolButton *addCloseButton(QBoxLayout *header, QDialog *dialog);

} // namespace orvane
