#pragma once

#include "core/change_bus.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

// The backup prepared for download. Two states are the same when status, file name, summary, error and
// whether it was written agree (the bytes follow from them).
struct BackupState
{
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> fileName;
    std::optional<QByteArray> bytes;
    std::optional<QString> summary;
    std::optional<QString> error;
    // The prepared backup was written to a file (under `fileName`); until then nothing was downloaded.
    bool written = false;

    bool operator==(const BackupState &other) const
    {
        return status == other.status && fileName == other.fileName && summary == other.summary
            && error == other.error && written == other.written;
    }
};

} // namespace orvane
