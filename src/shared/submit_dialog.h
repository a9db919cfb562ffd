#pragma once

#include "core/submit_cubit.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/submit_dialog_base.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// A dialog that asks for a few values and saves them with one action, run through its own SubmitCubit.
// Success closes it with the action's result; a failure shows the error notice and keeps the values typed.
template<typename T>
class SubmitDialog : public SubmitDialogBase
{
public:
    using Builder = std::function<QList<QWidget *>(std::function<void()> submit)>;
    using Action = std::function<QCoro::Task<T>()>;

    SubmitDialog(const QString &title, const Builder &builder, Action action, QWidget *parent = nullptr)
        : SubmitDialogBase(title, parent)
        , m_cubit(std::make_shared<SubmitCubit<T>>())
        , m_action(std::move(action))
    {
        addInputs(builder ? builder([this] { submit(); }) : QList<QWidget *> {});
        QObject::connect(m_cubit.get(), &HolderBase::changed, this, [this] { render(); });
    }

    ~SubmitDialog() override { m_cubit->close(); }

    const std::optional<T> &result() const { return m_result; }
    SubmitCubit<T> &holder() const { return *m_cubit; }

protected:
    void runAction() override
    {
        auto task = m_cubit->run(m_action);
        Q_UNUSED(task);
    }

private:
    void render()
    {
        // Closed by the lock while the action ran: what was sent stays done, nothing more is shown.
        if (wasDropped(this))
            return;
        const auto &s = m_cubit->state();
        setSubmitting(s.status == SubmitStatus::submitting);
        if (s.status == SubmitStatus::success) {
            m_result = s.result;
            accept();
        } else if (s.status == SubmitStatus::failure) {
            showError(this, s.error.value_or(QString()));
        }
    }

    std::shared_ptr<SubmitCubit<T>> m_cubit;
    Action m_action;
    std::optional<T> m_result;
};

// Opens a submit dialog over `context` and returns it; it deletes itself when closed (see openDialog).
// `onSaved` gets the action's result once the action succeeded, and only while `context` exists; leaving
// the dialog, or the lock closing it, calls nothing.
//
// The call returns at once: the builder runs now, the action when the user saves. Make the inputs before
// the call (a validator once its input sits in its labelled box) and capture their pointers by value,
// never a local by reference:
//
//     auto *name = new QLineEdit;
//     QWidget *nameBox = labelled(u"Name *"_s, name);
//     FieldValidator::attach(name, Validators::required(u"Name"_s));
//     showSubmitDialog<Unit>(
//         this, u"Add unit"_s, [nameBox](std::function<void()>) { return QList<QWidget *> {nameBox}; },
//         [repo, name] { return repo->addUnit(name->text()); },
//         [this](const Unit &unit) { reload(unit.id); });
template<typename T>
SubmitDialog<T> *
showSubmitDialog(QWidget *context, const QString &title, const typename SubmitDialog<T>::Builder &builder,
                 typename SubmitDialog<T>::Action action, std::function<void(const T &)> onSaved = {})
{
    auto *dialog = new SubmitDialog<T>(title, builder, std::move(action), context);
    openDialog(dialog, context, [dialog, onSaved = std::move(onSaved)] {
        if (onSaved && dialog->result())
            onSaved(*dialog->result());
    });
    return dialog;
}

} // namespace orvane
