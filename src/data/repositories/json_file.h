#pragma once

#include <QJsonValue>
#include <QString>

namespace orvane {

// A JSON document the server prepared for saving as a file (an e-invoice or e-way bill upload, the annual
// GST return). `fileName` has already been reduced to a safe base name.
struct JsonFile
{
    QString fileName;
    QJsonValue json;

    bool operator==(const JsonFile &) const = default;
};

} // namespace orvane
