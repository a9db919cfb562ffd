#include "features/platform/change_password_dialog.h"

#include "data/repositories/auth_repository.h"
#include "shared/field_validator.h"
#include "shared/helper_text.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QCoro::Task<bool> changePassword(AuthRepository *auth, QString current, QString next)
{
    co_await auth->changePassword(std::move(current), std::move(next));
    co_return true;
}

QWidget *passwordField(const QString &label, QLineEdit **edit, Validator validator,
                       const std::optional<QString> &helper = std::nullopt)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, box);
    *edit = new QLineEdit(box);
    (*edit)->setEchoMode(QLineEdit::Password);
    (*edit)->setAccessibleName(label);
    caption->setBuddy(*edit);
    layout->addWidget(caption);
    layout->addWidget(*edit);
    if (helper)
        layout->addWidget(new HelperText(*helper, box));
    FieldValidator::attach(*edit, std::move(validator));
    return box;
}

} // namespace

void showChangePasswordDialog(QWidget *context, AuthRepository &auth)
{
    QLineEdit *current = nullptr;
    QLineEdit *next = nullptr;
    QLineEdit *confirm = nullptr;
    QWidget *fields[] = {
        passwordField(u"Current password"_s, &current, Validators::required(u"Current password"_s)),
        passwordField(u"New password"_s, &next, Validators::minLength(u"New password"_s, 8),
                      u"At least 8 characters"_s),
        passwordField(u"Confirm new password"_s, &confirm,
                      Validators::matches([next] { return next->text(); })),
    };
    auto build = [fields, confirm](std::function<void()> submit) {
        QObject::connect(confirm, &QLineEdit::returnPressed, confirm, [submit] { submit(); });
        return QList<QWidget *>(std::begin(fields), std::end(fields));
    };
    AuthRepository *repository = &auth;
    auto action = [repository, current, next] {
        return changePassword(repository, current->text(), next->text());
    };
    auto *dialog = showSubmitDialog<bool>(context, u"Change Password"_s, build, action,
                                          [context](bool) { showSuccess(context, u"Password changed"_s); });
    dialog->saveButton()->setText(u"Change Password"_s);
}

} // namespace orvane
