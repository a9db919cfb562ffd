#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace orvane {

// Asks a yes/no question over `context` with "Cancel" and a red confirm button (labelled "Delete" unless
// the question is another one, such as sending to all customers) and returns the open dialog.
// `onConfirmed` runs only when the confirm button was pressed, and only while `context` exists; Cancel,
// Escape, closing the dialog or the lock closing it run nothing.
QDialog *confirmDelete(QWidget *context, const QString &message, const QString &title,
                       std::function<void()> onConfirmed,
                       const QString &confirmLabel = QStringLiteral("Delete"));

// Asks "Discard changes?" over a form that holds unsaved input, with "Keep Editing" (focused first) and
// "Discard"; `onDiscard` runs only after "Discard", and only while `context` exists.
QDialog *confirmDiscard(QWidget *context, std::function<void()> onDiscard);

// Tells whether the user changed a form dialog's fields: what the fields held is noted when the user first
// presses a key, clicks or turns the wheel in the dialog (a record loaded before that counts as unchanged)
// and compared with what they hold when the dialog is about to close.
class DiscardGuard : public QObject
{
public:
    explicit DiscardGuard(QDialog *dialog);
    ~DiscardGuard() override;

    bool changed() const;
    // The fields now hold a fresh form (after Save & New): changes count from the next input on.
    void rearm();
    // Whether a save of the form is on its way; the form's own answer (`busy`) is asked each time.
    void setSavingWhen(std::function<bool()> busy);
    // Closing a form with changes asks "Discard changes?" first: returns true when the dialog must stay (it
    // asked, and `discard` runs after "Discard" unless a save has started by then, or a save is on its way,
    // whose answer decides what the form does next); false means nothing was changed and the dialog may close
    // at once.
    bool askBeforeClosing(std::function<void()> discard);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList values() const;

    QDialog *m_dialog;
    bool m_noted = false;
    QStringList m_before;
    std::function<bool()> m_saving;
};

} // namespace orvane
