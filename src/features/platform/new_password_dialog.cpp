/*
 * Shows a password in a selectable label and puts it on the clipboard when asked. Each press of
 * the copy button starts its own timer, which runs independently of the dialog and compares the
 * clipboard with the text copied then. The dialog deletes itself on closing, and its destructor
 * empties the label.
 */
#include "features/platform/new_password_dialog.h"

#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

NewPasswordDialog::NewPasswordDialog(const QString &email, const QString &password, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"New password"_s);
    // Closing deletes the object, so it must be created with `new` and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(u"New password"_s, this);
    AppText::setRole(heading, AppText::Role::title);
    layout->addWidget(heading);
    auto *text = new QLabel(QString(u"Give this to "_s + email
                                    + u". It is shown only now; they can change it after signing in."_s),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_password = new QLabel(password, this);
    // QLabel otherwise detects markup by itself: a password such as `<b>x</b>` would appear as a
    // bold x.
    m_password->setTextFormat(Qt::PlainText);
    m_password->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    AppText::setRole(m_password, AppText::Role::headline);
    layout->addWidget(m_password);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_copy = new QPushButton(u"Copy"_s, this);
    AppButtons::apply(m_copy, AppButtons::Style::text);
    auto *done = new QPushButton(u"Done"_s, this);
    AppButtons::apply(done, AppButtons::Style::filled);
    // Push buttons in a QDialog are auto-default. With this one taken out, Enter presses Done and
    // does not copy by accident.
    m_copy->setAutoDefault(false);
    buttons->addWidget(m_copy);
    buttons->addWidget(done);
    layout->addLayout(buttons);
    connect(m_copy, &QPushButton::clicked, this, &NewPasswordDialog::copy);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

NewPasswordDialog::~NewPasswordDialog()
{
    // Nothing else shows the password: drop our copy of the text with the dialog.
    m_password->clear();
}

void NewPasswordDialog::copy()
{
    // The timer's lambda gets its own copy of the text, since the label may be gone when it fires
    // 45000 ms later.
    const QString password = m_password->text();
    QGuiApplication::clipboard()->setText(password);
    // The timer belongs to the application: the password leaves the clipboard also after the dialog closed.
    QTimer::singleShot(kClipboardMs, QGuiApplication::instance(),
                       [password] { forgetFromClipboard(password); });
}

// Static, so that the timer can call it when no dialog exists any more.
void NewPasswordDialog::forgetFromClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->text() == text)
        clipboard->clear();
}

} // namespace orvane

#include "moc_new_password_dialog.cpp"
