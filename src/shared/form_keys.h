#pragma once

#include <QList>

#include <functional>

class QWidget;

namespace orvane {

class KeyboardScope;

// The keyboard habits every form of the program shares: the first field has focus when the form opens,
// the save keys (Ctrl+S and F10) save, Escape cancels, and Save and Cancel come after the last field in Tab
// order.
class FormKeys
{
public:
    // A keyboard scope around `content` that answers save and submit with `save` and cancel with `cancel`
    // (no cancel when it is empty).
    static KeyboardScope *scope(QWidget *content, std::function<void()> save, std::function<void()> cancel,
                                QWidget *parent = nullptr);
    // Puts `buttons` right after the last Tab stop under `form`, in the order given.
    static void buttonsLast(QWidget *form, const QList<QWidget *> &buttons);
    // Each time `form` is shown, focuses its first field after the first frame, unless the focus is already
    // in a field of the form.
    static void focusFirstFieldOnShow(QWidget *form);
    // Enter in the last field under `form` (in Tab order: a text box, or a drop-down whose list is closed)
    // runs `submit` instead of moving on.
    static void submitFromLastField(QWidget *form, std::function<void()> submit);
    // The first field under `form` in reading order: a text box that can be typed in, or a drop-down.
    static QWidget *firstField(QWidget *form);
};

} // namespace orvane
