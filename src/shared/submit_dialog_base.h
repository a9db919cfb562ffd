#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace orvane {

// The frame of a submit dialog: title, a form 360 wide, "Cancel" and "Save". The typed dialog runs the
// action; this part validates and lays out.
class SubmitDialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit SubmitDialogBase(const QString &title, QWidget *parent = nullptr);

    // Validates the form and, when it passes, starts the action (ignored while one runs).
    void submit();

    QWidget *form() const { return m_form; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void addInputs(const QList<QWidget *> &inputs);
    void setSubmitting(bool submitting);
    virtual void runAction() = 0;

private:
    QWidget *m_form;
    QVBoxLayout *m_formLayout;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace orvane
