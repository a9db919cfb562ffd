/*
 * Checks an address with one validator, built on the first call and reused.
 */
#include "features/auth/validate_email.h"

#include "shared/validators.h"

namespace orvane {

std::optional<QString> validateEmail(const QString &text)
{
    static const Validator check = Validators::email(QStringLiteral("Email"), true);
    return check(text);
}

} // namespace orvane
