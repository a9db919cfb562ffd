#pragma once

#include "core/change_bus.h"
#include "data/models/firm.h"

#include <QString>

#include <optional>

namespace orvane {

// The company profile page: the loaded firm and the choices held outside the text boxes.
struct CompanyState
{
    LoadStatus loadStatus = LoadStatus::initial;
    SubmitStatus submitStatus = SubmitStatus::idle;
    std::optional<Firm> firm;
    std::optional<QString> businessType;
    std::optional<QString> businessCategory;
    std::optional<QString> stateCode;
    std::optional<QString> booksStartDate; // yyyy-MM-dd
    std::optional<QString> logoFileId;
    std::optional<QString> signatureFileId;
    std::optional<QString> error;

    bool operator==(const CompanyState &) const = default;
};

} // namespace orvane
