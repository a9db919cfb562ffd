#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One file of an attachment list: uploaded, and linked to its owner once `id` is set.
struct AttachmentDraft
{
    std::optional<QString> id; // of the link to the owner; none until linked
    QString fileId; // of the stored file
    QString name;
    QString mimeType; // "image/png", "image/jpeg", "image/webp" or "application/pdf"

    bool isImage() const { return mimeType.startsWith(QLatin1String("image/")); }

    bool operator==(const AttachmentDraft &) const = default;
};

// The attachment list of one document, payment or expense being edited.
struct AttachmentsState
{
    QList<AttachmentDraft> items;
    bool busy = false; // an upload is under way
    std::optional<QString> error; // the message of the last failure
    int errorRev = 0; // counts failures: the control shows a notice each time it changes

    bool operator==(const AttachmentsState &) const = default;
};

// The name to offer when saving an attached file: the uploader's name reduced to a safe base name, with the
// extension its type calls for (".png", ".jpg", ".webp" or ".pdf") whatever extension it had.
QString attachmentSaveName(const QString &name, const QString &mimeType);

} // namespace orvane
