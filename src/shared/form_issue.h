#pragma once

#include <QString>

namespace orvane {

// One problem found in an editor's state: the key of the field or row to highlight and one sentence.
struct FormIssue
{
    QString key;
    QString message;

    bool operator==(const FormIssue &) const = default;
};

} // namespace orvane
