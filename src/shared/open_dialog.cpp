#include "shared/open_dialog.h"

#include "core/keyboard/focus_traversal.h"

#include <QDialog>
#include <QVariant>

namespace orvane {

namespace {

const char *const kDropped = "orvaneDialogDropped";

// A form opens on its first field, not on the button the toolkit picked (a close button, a type switch),
// where a first Enter would act instead of moving on. A dialog that put the focus into a field keeps it.
void focusFirstField(QDialog *dialog)
{
    QWidget *focus = dialog->focusWidget();
    if (focus && isTypingTarget(focus))
        return;
    QList<QWidget *> fields;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (isTypingTarget(w))
            fields << w;
    }
    if (fields.isEmpty())
        return;
    sortInReadingOrder(fields, dialog);
    fields.first()->setFocus(Qt::OtherFocusReason);
}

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
    focusFirstField(dialog);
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
