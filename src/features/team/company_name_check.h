#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The check of the name typed to confirm deleting a company: it must be the company's name, ignoring case
// and outer blanks. Gives "Type the company name exactly as shown" otherwise.
std::optional<QString> companyNameProblem(const QString &typed, const QString &companyName);

} // namespace orvane
