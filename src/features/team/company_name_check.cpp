/*
 * Compares both names trimmed and in lower case: " asha ltd" passes for "Asha Ltd", "Asha" does
 * not.
 */
#include "features/team/company_name_check.h"

using namespace Qt::StringLiterals;

namespace orvane {

std::optional<QString> companyNameProblem(const QString &typed, const QString &companyName)
{
    if (typed.trimmed().toLower() == companyName.trimmed().toLower())
        return std::nullopt;
    return u"Type the company name exactly as shown"_s;
}

} // namespace orvane
