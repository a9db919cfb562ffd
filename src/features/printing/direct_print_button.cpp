/*
 * Runs a receipt print from one button. A click opens the printer choice, and the printer chosen
 * there goes to the holder's print together with the function that makes the bytes. What comes of
 * it returns as states to render, which locks the button while sending and tells the result of
 * each attempt once.
 */
#include "features/printing/direct_print_button.h"

#include "features/printing/printer_choice_dialog.h"
#include "shared/app_icons.h"
#include "shared/inline_spinner.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace orvane {

DirectPrintButton::DirectPrintButton(SecureStore &store, DirectPrintCubit::BytesFor bytes, QWidget *parent,
                                     BluetoothLinks bluetooth)
    : QWidget(parent)
    , m_bytes(std::move(bytes))
    , m_bluetooth(std::move(bluetooth))
    , m_cubit(std::make_shared<DirectPrintCubit>(std::make_shared<PrinterStore>(store)))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(AppIcons::named(QStringLiteral("receipt")),
                               QStringLiteral("Print to Receipt Printer"));
    m_button->setAccessibleName(QStringLiteral("Print to Receipt Printer"));
    connect(m_button, &QPushButton::clicked, this, &DirectPrintButton::choose);
    m_spinner = new InlineSpinner;
    m_spinner->setVisible(false);
    row->addWidget(m_spinner);
    row->addWidget(m_button);
    m_cubit.bind(this, &DirectPrintButton::render);
    render(m_cubit->state());
    // Started after render is bound, so that a state set by the load reaches the button.
    auto task = m_cubit->load();
}

void DirectPrintButton::choose()
{
    // The button is disabled while sending, but choose() is public and can be called without it.
    if (m_cubit->state().status == SubmitStatus::submitting)
        return;
    auto *dialog = new PrinterChoiceDialog(m_cubit.shared(), m_bluetooth, this);
    // Becomes null if the dialog is destroyed before the callback runs, where a plain pointer
    // would dangle.
    QPointer<PrinterChoiceDialog> picked(dialog);
    openDialog(dialog, this, [this, picked] {
        if (!picked || !picked->chosen())
            return;
        auto task = m_cubit->print(picked->chosen(), m_bytes);
    });
}

void DirectPrintButton::render(const DirectPrintState &state)
{
    const bool sending = state.status == SubmitStatus::submitting;
    m_button->setEnabled(!sending);
    m_spinner->setVisible(sending);
    // A state may be rendered several times, so the attempt number decides whether to tell. From 0
    // shown, a state with attempt 1 shows its message and a second one with 1 shows nothing. The
    // number is stored even without a message, so the message has to come in the same state as the
    // new number.
    if (state.attempts != m_shownAttempts) {
        m_shownAttempts = state.attempts;
        if (state.message) {
            if (state.status == SubmitStatus::failure)
                showError(this, *state.message);
            else
                showSuccess(this, *state.message);
        }
    }
}

} // namespace orvane

#include "moc_direct_print_button.cpp"
