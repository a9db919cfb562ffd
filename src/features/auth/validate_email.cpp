#include "features/auth/validate_email.h"

#include "shared/validators.h"

#include <QRegularExpression>

namespace orvane {

std::optional<QString> validateEmail(const QString &text)
{
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Email is required");
    if (!emailPattern.match(trimmed).hasMatch())
        return QStringLiteral("Email must be a valid address, like ") + Validators::sampleEmail();
    return std::nullopt;
}

} // namespace orvane
