#pragma once

#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace orvane {

// The one way to show a dialog. Never `exec()` one, and never make one on the stack: the app lock, a
// firm change or a navigation can delete the page under an open dialog, and a nested event loop would
// then return into freed objects.
//
// `openDialog` takes a dialog made with `new` over its page, opens it window-modal and deletes it once it
// closes. `onAccepted` runs when the user accepts it, and only while `context` (usually the page that
// asked) still exists; cancelling, Escape, the page going away or `closeDialogsWithin` run nothing.
// Read the dialog's values inside `onAccepted` (the dialog is deleted only after it returns) and capture
// widgets by pointer, never locals by reference: the call returns at once.
void openDialog(QDialog *dialog, const QObject *context, std::function<void()> onAccepted = {});

// Closes every dialog open over `root` or its children without running anything they would run when
// accepted: what the lock does when it engages and what happens to a shell that is dropped. A form
// typed into and not yet saved is not sent.
void closeDialogsWithin(QWidget *root);

// Whether `closeDialogsWithin` closed this dialog; a dialog whose own work finishes late (a save that
// was under way) checks it before acting on the result.
bool wasDropped(const QDialog *dialog);

} // namespace orvane
