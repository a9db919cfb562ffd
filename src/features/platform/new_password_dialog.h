#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvane {

// Shows a password the server just made, once, for handing to the login's owner. "Copy" puts it on the
// clipboard, from where it is removed again after a short while unless something else was copied since.
class NewPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    // How long a copied password stays on the clipboard.
    static constexpr int kClipboardMs = 45000;

    NewPasswordDialog(const QString &email, const QString &password, QWidget *parent = nullptr);
    ~NewPasswordDialog() override;

    void copy();

    QLabel *passwordLabel() const { return m_password; }
    QPushButton *copyButton() const { return m_copy; }

    // Clears the clipboard if it still holds `text`.
    static void forgetFromClipboard(const QString &text);

private:
    QLabel *m_password;
    QPushButton *m_copy;
};

} // namespace orvane
