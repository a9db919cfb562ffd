#pragma once

#include "core/submit_cubit.h"
#include "shared/notices.h"
#include "shared/submit_dialog_base.h"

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

// Opens the dialog; the action's result when it succeeded, none when the user left the dialog.
template<typename T>
std::optional<T> showSubmitDialog(QWidget *context, const QString &title,
                                  const typename SubmitDialog<T>::Builder &builder,
                                  typename SubmitDialog<T>::Action action)
{
    SubmitDialog<T> dialog(title, builder, std::move(action), context);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}

} // namespace orvane
