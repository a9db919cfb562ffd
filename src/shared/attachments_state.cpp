/*
 * Builds the file name offered when saving an attachment from its own name and its MIME type.
 */
#include "shared/attachments_state.h"

#include "data/repositories/safe_file_name.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QString extensionFor(const QString &mimeType)
{
    if (mimeType == u"image/png")
        return u".png"_s;
    if (mimeType == u"image/jpeg")
        return u".jpg"_s;
    if (mimeType == u"image/webp")
        return u".webp"_s;
    if (mimeType == u"application/pdf")
        return u".pdf"_s;
    return {};
}

} // namespace

QString attachmentSaveName(const QString &name, const QString &mimeType)
{
    const QString ending = extensionFor(mimeType);
    const QString safe = safeFileName(name, u"attachment"_s + ending);
    // A type without a known extension keeps whatever ending the name had.
    if (ending.isEmpty())
        return safe;
    // safeFileName leaves no leading dot, so a dot past the start ends the stem.
    const qsizetype dot = safe.lastIndexOf(u'.');
    // Only the last ending is replaced: "photo.final.jpeg" of type image/png gives the stem
    // "photo.final" and then "photo.final.png". A name without a dot is the whole stem.
    const QString stem = dot > 0 ? safe.left(dot) : safe;
    return safeFileName(stem + ending, u"attachment"_s + ending);
}

} // namespace orvane
