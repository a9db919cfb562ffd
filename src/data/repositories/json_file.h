#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace orvane {

// A JSON document the server prepared for saving as a file (an e-invoice or e-way bill upload, the annual
// GST return). `fileName` has already been reduced to a safe base name.
struct JsonFile
{
    QString fileName;
    QJsonValue json; // its object keys sorted
    // The same document written with two-space indentation with its keys in the server's order; empty when
    // the answer's text was not kept.
    QByteArray indented;

    bool operator==(const JsonFile &) const = default;
};

// The file in an answer `{"fileName": …, "json": …}`, read from the answer's own text so that `indented`
// keeps the order the server wrote it in. `fileName` is the name as the server gave it, not yet made safe.
JsonFile jsonFileFromAnswer(const QByteArray &text);

} // namespace orvane
