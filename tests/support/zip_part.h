#pragma once

#include <QByteArray>

#include <zip.h>

namespace orvane::test {

// One entry of a ZIP archive held in memory; empty when the archive or the entry is missing. Users link
// libzip themselves.
inline QByteArray zipPart(const QByteArray &bytes, const char *name)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t *archive = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        if (src)
            zip_source_free(src);
        zip_error_fini(&error);
        return {};
    }
    QByteArray out;
    if (zip_file_t *f = zip_fopen(archive, name, 0)) {
        char buf[8192];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<qsizetype>(n));
        zip_fclose(f);
    }
    zip_close(archive);
    zip_error_fini(&error);
    return out;
}

} // namespace orvane::test
