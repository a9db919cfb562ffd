#include "shared/confirm_delete.h"

#include "shared/design/app_buttons.h"
#include "shared/open_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

QDialog *confirmDelete(QWidget *context, const QString &message, const QString &title,
                       std::function<void()> onConfirmed, const QString &confirmLabel)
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
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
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

} // namespace orvane
