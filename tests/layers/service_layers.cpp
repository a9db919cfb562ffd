/*
 * Decides which includes and links the local service may have and collects those it may not.
 * read() turns a source folder into a map from relative path to includes, plus a list of link
 * names; violations() then puts each include to forbiddenInclude() and each name to
 * forbiddenLink(). Both answer with a reason to refuse, or nullopt to allow. A file's layer is the
 * first segment of its path, looked up in kReach, so a new folder has to be entered there before
 * its files may include anything.
 */
#include "service_layers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace orvane::test {

namespace {

// Each folder of the service and the folders it may include besides itself. The files at the top (the
// program's main) put the whole together and may include any.
const QHash<QString, QStringList> kReach {
    {QStringLiteral("store"), {}},
    {QStringLiteral("books"), {QStringLiteral("store")}},
    {QStringLiteral("http"), {QStringLiteral("store")}},
    {QStringLiteral("routes"), {QStringLiteral("books"), QStringLiteral("store"), QStringLiteral("http")}},
    {QStringLiteral("samples"), {QStringLiteral("routes"), QStringLiteral("books"), QStringLiteral("store")}},
    {QStringLiteral("service"),
     {QStringLiteral("routes"), QStringLiteral("books"), QStringLiteral("store"), QStringLiteral("http"),
      QStringLiteral("samples")}},
};
const QString kTop; // the folder of the files at the top

// What of the program the service shares: the arithmetic a stored document's figures come from.
const QStringList kProgramArithmetic {QStringLiteral("data/doc_math/"), QStringLiteral("data/models/")};

QString layerOf(const QString &path)
{
    // section() gives back the whole string when there is no slash, so without the check main.cpp
    // would be taken for a folder of that name. "store/store.h" gives "store".
    return path.contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), 0, 0) : kTop;
}

bool isGenerated(const QString &target)
{
    return target.startsWith(QLatin1String("moc_")) || target.endsWith(QLatin1String(".moc"))
        || target.startsWith(QLatin1String("ui_"));
}

} // namespace

ServiceLayers::ServiceLayers(QHash<QString, QList<Include>> files, QStringList links)
    : m_files(std::move(files))
    , m_links(std::move(links))
{ }

ServiceLayers ServiceLayers::read(const QString &serviceDir, const QString &links)
{
    QHash<QString, QList<Include>> files;
    const QDir root(serviceDir);
    // The loop has no step expression because next() both returns the path and moves on.
    for (QDirIterator it(serviceDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        // The relative path is the key, so that it matches how a quoted include names a file
        // ("store/store.h").
        files.insert(root.relativeFilePath(path), includesOf(path));
    }
    // With no files violations() would have no include to refuse, and a mistyped folder would look
    // like a service that keeps the rules.
    if (files.isEmpty())
        throw std::runtime_error("no sources under " + serviceDir.toStdString());
    return ServiceLayers(std::move(files), links.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

// Adds the folder itself to its kReach entry. An empty entry differs from a missing one: "store"
// yields just "store", an unknown folder yields nullopt.
std::optional<QStringList> ServiceLayers::reachableFrom(const QString &folder)
{
    if (folder == kTop)
        return QStringList(kReach.keys()) << kTop;
    const auto found = kReach.constFind(folder);
    if (found == kReach.constEnd())
        return std::nullopt;
    // The folder's own name goes last, and the refusal message lists the folders in this order:
    // "store/, books/" for books.
    return QStringList(*found) << folder;
}

// The checks run from the general to the particular and the first that applies decides, so their
// order matters. The including file is judged by its folder alone and need not be in m_files.
std::optional<QString> ServiceLayers::forbiddenInclude(const QString &file, const Include &include) const
{
    const QString &target = include.target;
    const QString from = layerOf(file);
    const std::optional<QStringList> reach = reachableFrom(from);
    if (!reach)
        return QStringLiteral("the folder ") + from
            + QStringLiteral("/ has no place in the service's layers");
    // This has to come before the test for a folder: moc_api_server.cpp has no slash and would be
    // refused there.
    if (isGenerated(target))
        return std::nullopt;
    if (include.angled) {
        // Qt, SQLite and the system come in angled; a file of the service or the program does not.
        const QString top = target.section(QLatin1Char('/'), 0, 0);
        // sqlite3.h has no slash and passes; routes/collections.h has one and starts with a layer,
        // so it is refused. An angled include is settled in this block and never reaches the layer
        // rules.
        if (!target.contains(QLatin1Char('/')) || !(kReach.contains(top) || top == QLatin1String("data")))
            return std::nullopt;
        return QStringLiteral("a file of the service or the program is included in quotes, not <>");
    }
    if (!target.contains(QLatin1Char('/')))
        return QStringLiteral("an include names its folder (\"") + from + QLatin1Char('/') + target
            + QStringLiteral("\")");
    const QString to = layerOf(target);
    // A target outside the service is either the shared arithmetic, a mistyped service path, or
    // another part of the program. The prefixes end in a slash, so a folder whose name merely
    // begins like data/models does not pass.
    if (!m_files.contains(target)) {
        if (std::any_of(kProgramArithmetic.begin(), kProgramArithmetic.end(),
                        [&target](const QString &prefix) { return target.startsWith(prefix); }))
            return std::nullopt;
        if (kReach.contains(to))
            return QStringLiteral("names no file of the service");
        return QStringLiteral("reaches the program's ") + to
            + QStringLiteral("/: the service shares only its arithmetic (data/doc_math, data/models)");
    }
    // The file exists in the service, but its folder has no entry in kReach.
    if (!reachableFrom(to))
        return QStringLiteral("the folder ") + to + QStringLiteral("/ has no place in the service's layers");
    if (reach->contains(to))
        return std::nullopt;
    return from + QStringLiteral("/ does not stand on ") + to + QStringLiteral("/: it may include only ")
        + reach->join(QStringLiteral("/, ")) + QLatin1Char('/');
}

std::optional<QString> ServiceLayers::forbiddenLink(const QString &library)
{
    QString name = library;
    // A private link reaches the interface as $<LINK_ONLY:name>.
    if (name.startsWith(QLatin1String("$<LINK_ONLY:")) && name.endsWith(QLatin1Char('>')))
        name = name.mid(12, name.size() - 13);
    if (name.startsWith(QLatin1String("orvane_")) && name != QLatin1String("orvane_options")
        && name != QLatin1String("orvane_doc_math"))
        return QStringLiteral("links the program's ") + name
            + QStringLiteral(": the service shares only its arithmetic (orvane_doc_math)");
    static const QStringList kQtModules {QStringLiteral("Qt6::Core"), QStringLiteral("Qt6::Network"),
                                         QStringLiteral("Qt6::Sql")};
    // Qt is held to a list of permitted modules, so a module not named above is refused. Names
    // that start with neither orvane_ nor Qt, such as PkgConfig::NETTLE, pass.
    if (name.startsWith(QLatin1String("Qt")) && !kQtModules.contains(name))
        return QStringLiteral("links ") + name
            + QStringLiteral(": the service runs on Qt's core, network and SQL modules alone");
    return std::nullopt;
}

QStringList ServiceLayers::violations() const
{
    QStringList found;
    QStringList files = m_files.keys();
    // QHash gives its keys in no fixed order; sorting keeps the report the same from run to run,
    // and the tests index into it.
    files.sort();
    for (const QString &file : files) {
        for (const Include &include : m_files.value(file)) {
            if (const std::optional<QString> why = forbiddenInclude(file, include))
                found.append(QStringLiteral("devserver/") + file + QStringLiteral(" includes ")
                             + include.target + QStringLiteral(": ") + *why);
        }
    }
    for (const QString &library : m_links) {
        if (const std::optional<QString> why = forbiddenLink(library))
            found.append(QStringLiteral("orvane_devserver_lib ") + *why);
    }
    return found;
}

} // namespace orvane::test
