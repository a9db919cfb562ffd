#pragma once

#include <QDialog>

#include <QCoroTask>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class DiscardGuard;
class LockCubit;

// Sets, changes or removes the app PIN. Wrong current PINs count like those on the lock screen.
class PinDialog : public QDialog
{
    Q_OBJECT

public:
    PinDialog(std::shared_ptr<LockCubit> lock, bool pinIsSet, bool remove, QWidget *parent = nullptr);

    QLineEdit *currentBox() const { return m_current; }
    QLineEdit *newBox() const { return m_new; }
    QLineEdit *confirmBox() const { return m_confirm; }
    QPushButton *mainButton() const { return m_main; }
    QString errorText() const;
    // Escape, Cancel or closing with typed digits asks "Discard changes?" first; while the PIN is being
    // stored it does nothing.
    void reject() override;
    // The warning that the PIN will not outlast this run (no keychain on the device), or nullptr.
    QLabel *notKeptNote() const { return m_notKept; }

private:
    QCoro::Task<> submit();

    std::shared_ptr<LockCubit> m_lock;
    bool m_remove;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLabel *m_notKept = nullptr;
    QLabel *m_error;
    QPushButton *m_main;
    DiscardGuard *m_discardGuard;
    bool m_storing = false;
};

// Opens the PIN dialog over `context` (title "Set PIN", "Change PIN" or "Remove PIN") and returns it; it
// deletes itself when closed.
PinDialog *showPinDialog(QWidget *context, std::shared_ptr<LockCubit> lock, bool pinIsSet, bool remove);

} // namespace orvane
