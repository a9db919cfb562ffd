#pragma once

#include "shared/file_dialogs.h"

class QString;
class QWidget;

namespace orvane {

// The file dialogs of the desktop: window-modal over the page that asked (over `fallback` when it names
// none), on the heap, closed unrun with the page's other dialogs when the lock engages.
// Where the dialogs open: the user's documents folder, or the home folder when there is no such folder (the
// working folder of the program is never a place the user chose).
QString fileDialogFolder();

class NativeFileDialogs : public FileDialogs
{
public:
    explicit NativeFileDialogs(QWidget *fallback = nullptr);

    void openFile(const QStringList &extensions, QWidget *context, Picked picked) override;
    void saveFile(const QString &suggestedName, QWidget *context, Picked picked) override;

private:
    QWidget *m_fallback;
};

} // namespace orvane
