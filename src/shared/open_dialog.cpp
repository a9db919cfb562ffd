#include "shared/open_dialog.h"

#include <QDialog>
#include <QVariant>

namespace orvane {

namespace {

const char *const kDropped = "orvaneDialogDropped";

} // namespace

void openDialog(QDialog *dialog, const QObject *context, std::function<void()> onAccepted)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (onAccepted) {
        // Tied to the context: Qt drops the connection when the context goes, so nothing runs then.
        QObject::connect(dialog, &QDialog::accepted, context ? context : dialog,
                         [dialog, onAccepted = std::move(onAccepted)] {
                             if (!wasDropped(dialog))
                                 onAccepted();
                         });
    }
    dialog->open();
}

void closeDialogsWithin(QWidget *root)
{
    if (!root)
        return;
    const QList<QDialog *> dialogs = root->findChildren<QDialog *>();
    for (QDialog *dialog : dialogs) {
        dialog->setProperty(kDropped, true);
        // Hidden, not rejected or closed: neither emits a result. Deleted on the next turn of the loop,
        // when no handler of its own is on the stack.
        dialog->hide();
        dialog->deleteLater();
    }
}

bool wasDropped(const QDialog *dialog)
{
    return dialog->property(kDropped).toBool();
}

} // namespace orvane
