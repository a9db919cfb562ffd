#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

namespace orvane::test {

// One `#include` of a source file: the text between the quotes or angle brackets, and which of the two.
struct Include
{
    QString target;
    bool angled = false;
};

// `#include "target"` and `#include <target>`, as the tables of cases write them.
inline Include quoted(const char *target)
{
    return {QString::fromLatin1(target), false};
}

inline Include angled(const char *target)
{
    return {QString::fromLatin1(target), true};
}

// A case of a table of includes: whether `file` may include `include`, named for the test's output.
struct IncludeCase
{
    const char *name;
    const char *file;
    Include include;
    bool allowed;
};

inline void PrintTo(const IncludeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The #include lines of the source at `path`, in order; throws std::runtime_error when it cannot be read.
QList<Include> includesOf(const QString &path);

// One area library as the build declares it: folder and sources relative to src/, direct dependencies.
struct Area
{
    QString name;
    QString folder;
    QStringList depends;
    QStringList sources;
};

// The includes of every file under src/ and the area libraries, read once; the rules below are asked
// about single files and libraries so that a table can drive them too.
class LayerRules
{
public:
    // `widgetHeaders`: every header name of the widget modules ("QWidget", "qdialog.h", ...).
    LayerRules(QHash<QString, QList<Include>> files, QList<Area> areas, QSet<QString> widgetHeaders);

    // Reads src/ (every .h and .cpp) and the manifest the build writes.
    static LayerRules read(const QString &sourceDir, const QString &manifestPath, const QString &qtHeaders);

    // Why `file` may not include `include`, or none. `file` is relative to src/.
    std::optional<QString> forbiddenInclude(const QString &file, const Include &include) const;
    // Why the library `area` may not link what it links (directly or through other areas), or none.
    std::optional<QString> forbiddenLink(const QString &area) const;

    // Every violation, one line each, naming the file or library.
    QStringList violations() const;

    // Files that may hold no widget: the logic folders and the state holders anywhere.
    bool isLogic(const QString &file) const;
    bool isHolder(const QString &file) const;

private:
    bool isWidgetHeader(const Include &include) const;
    std::optional<QString> resolve(const QString &file, const Include &include) const;
    bool reachesWidgets(const QString &file) const;

    QHash<QString, QList<Include>> m_files;
    QList<Area> m_areas;
    QHash<QString, QString> m_libraryOfFile;
    QSet<QString> m_widgetHeaders;
    mutable QHash<QString, bool> m_reachesWidgets;
};

} // namespace orvane::test
