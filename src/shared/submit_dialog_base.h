#pragma once

#include "shared/form_dialog.h"

#include <functional>

namespace orvane {

// The frame of a submit dialog: title, a form 360 wide, "Cancel" and "Save". The typed dialog runs the
// action; this part validates and lays out.
class SubmitDialogBase : public FormDialog
{
    Q_OBJECT

public:
    explicit SubmitDialogBase(const QString &title, QWidget *parent = nullptr);

    // Validates the form and, when it passes, starts the action (ignored while one runs).
    void submit();

protected:
    void addInputs(const QList<QWidget *> &inputs);
    void setSubmitting(bool submitting);
    virtual void runAction() = 0;
};

} // namespace orvane
