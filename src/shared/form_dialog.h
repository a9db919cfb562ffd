#pragma once

#include "core/change_bus.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class DiscardGuard;

// The frame the program's form dialogs share: a heading, the form whose layout takes the fields, and
// "Cancel" and a save button below it. The form answers the save keys (Ctrl+S, F10) and Escape; the
// buttons come after the last field in Tab order and Enter in the last field saves. Escape, Cancel or closing
// a form whose fields were changed asks "Discard changes?" first.
class FormDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FormDialog(QWidget *parent = nullptr);
    ~FormDialog() override;

    QWidget *form() const { return m_form; }
    QVBoxLayout *formLayout() const { return m_formLayout; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The window title and the heading.
    void setTitle(const QString &title);
    // Called once the fields are in the form: adds the form's keys and the buttons; `save` answers the
    // save button, the save keys and Enter in the last field. A dialog that only collects values passes
    // its own accept() and reads them in openDialog's onAccepted.
    void finishForm(std::function<void()> save, const QString &saveText = QStringLiteral("Save"));

    void reject() override;

protected:
    QLabel *heading() const { return m_heading; }
    // Puts the buttons after the last field again and lets Enter in it save, for fields added later.
    void placeButtonsLast();
    // How a save ended, acted on once per status: a failure shows its message over the dialog; a success
    // shows `savedText` over the page below and closes the dialog, unless the lock has dropped it.
    void showSaveOutcome(SubmitStatus status, const std::optional<QString> &error, const QString &savedText);

private:
    QLabel *m_heading;
    QWidget *m_form;
    QVBoxLayout *m_formLayout;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    std::function<void()> m_saveAction;
    SubmitStatus m_lastStatus = SubmitStatus::idle;
    DiscardGuard *m_discardGuard;
};

} // namespace orvane
