#include "shared/confirm_delete.h"

#include "shared/design/app_buttons.h"
#include "shared/open_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

QDialog *confirm(QWidget *context, const QString &message, const QString &title,
                 std::function<void()> onConfirmed, const QString &confirmLabel, const QString &cancelLabel)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    auto *text = new QLabel(message, dialog);
    text->setTextFormat(Qt::PlainText); // the question names what the user typed
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(cancelLabel, dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    AppButtons::apply(cancel, AppButtons::Style::text);
    auto *confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    AppButtons::apply(confirm, AppButtons::Style::destructive);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // Nothing is confirmed by a stray Enter: Cancel has the focus first.
    cancel->setDefault(false);
    confirm->setAutoDefault(false);
    cancel->setFocus();
    openDialog(dialog, context, std::move(onConfirmed));
    return dialog;
}

} // namespace

QDialog *confirmDelete(QWidget *context, const QString &message, const QString &title,
                       std::function<void()> onConfirmed, const QString &confirmLabel)
{
    return confirm(context, message, title, std::move(onConfirmed), confirmLabel, QStringLiteral("Cancel"));
}

QDialog *confirmDiscard(QWidget *context, std::function<void()> onDiscard)
{
    return confirm(context, QStringLiteral("What you entered on this form has not been saved."),
                   QStringLiteral("Discard changes?"), std::move(onDiscard), QStringLiteral("Discard"),
                   QStringLiteral("Keep Editing"));
}

} // namespace orvane
