#pragma once

#include "layer_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane::test {

// The folders of the local service stand on one another, arrows one way:
//   store  <- books  <- routes  <- service
//   store  <- http   <- routes
//   store, books, routes <- samples
// A file includes its own folder and those its folder stands on, naming the folder ("store/store.h");
// of the program only the document arithmetic (data/doc_math, data/models). The service's library links
// nothing of the program but that arithmetic, and nothing of a screen.
class ServiceLayers
{
public:
    // `files`: every .h and .cpp of the service, relative to its folder, with its includes. `links`: what
    // the service's library links, as the build names it.
    ServiceLayers(QHash<QString, QList<Include>> files, QStringList links);

    // Reads the service's folder and the build's list of its links (names separated by spaces).
    static ServiceLayers read(const QString &serviceDir, const QString &links);

    // Why `file` may not include `include`, or none.
    std::optional<QString> forbiddenInclude(const QString &file, const Include &include) const;
    // Why the service's library may not link `library`, or none.
    static std::optional<QString> forbiddenLink(const QString &library);

    // Every violation, one line each, naming the file and the include or the library.
    QStringList violations() const;

    // Whether the service has the file (relative to its folder).
    bool has(const QString &file) const { return m_files.contains(file); }

    // The folders `folder` may include; none when the folder has no place in the layers.
    static std::optional<QStringList> reachableFrom(const QString &folder);

private:
    QHash<QString, QList<Include>> m_files;
    QStringList m_links;
};

} // namespace orvane::test
