#pragma once

#include <functional>

class QWidget;

namespace orvane {

class FileDialogs;
struct Upload;

// Picks an upload for the widget `context` that takes it: `take` runs with the file while `context` is open;
// a file that cannot be taken is reported over `context` while it is shown. Nothing happens on cancel.
void pickUploadFor(FileDialogs &dialogs, QWidget *context, bool allowPdf,
                   std::function<void(const Upload &)> take);

} // namespace orvane
