/*
 * Decides from include lines and library dependencies whether a source tree keeps its layers
 * apart. Reading turns the sources, the build's manifest and the Qt header folders into plain
 * tables, and the rules work on those tables alone, so a hand-made tree can be judged as well as
 * the real one. Includes are judged file by file, following quoted headers where a holder could
 * pick up widgets indirectly; links are judged by walking the dependencies of a library. The
 * report runs both over everything and gathers the reasons.
 */
#include "layer_rules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace orvane::test {

namespace {

// The folders of src/ whose code runs without a screen.
const QSet<QString> kLogicFolders {QStringLiteral("core"), QStringLiteral("data"), QStringLiteral("platform"),
                                   QStringLiteral("session")};
// The logic folders stand on one another in this order: each includes and links only its own floor and
// those below it (the core owns the interfaces that the platform's layers implement).
const QStringList kLogicFloors {QStringLiteral("core"), QStringLiteral("data"), QStringLiteral("platform"),
                                QStringLiteral("session")};
// The widget half of the keyboard framework in core/keyboard.
const QString kKeyboardWidgets = QStringLiteral("orvane_keyboard");
// Folders of the view layer and of start-up.
const QSet<QString> kViewFolders {QStringLiteral("shared"), QStringLiteral("features"),
                                  QStringLiteral("shell"), QStringLiteral("main")};
// Named like a holder's state but a widget: the view of an empty list.
const QSet<QString> kNotHolders {QStringLiteral("shared/empty_state.h"),
                                 QStringLiteral("shared/empty_state.cpp")};
// Compared by exact name in forbiddenLink(), so a further widget library has to be added here
// before a link to it counts.
const QStringList kWidgetLinks {QStringLiteral("Qt6::Widgets"), QStringLiteral("Qt6::PrintSupport"),
                                QStringLiteral("Qt6::PdfWidgets"), QStringLiteral("Qt6::SvgWidgets"),
                                QStringLiteral("Qt6::OpenGLWidgets")};

// "core/keyboard/key_chip.cpp" gives "core". A path without a slash gives itself back, which then
// matches none of the folder sets.
QString topOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, 0);
}

// "features/team/team_state.h" gives "features/team"; a path without a slash gives an empty
// string.
QString folderOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, -2);
}

// Why a file or library of the folder `from` may not reach the folder `to` for standing below it, or none.
std::optional<QString> upAFloor(const QString &from, const QString &to)
{
    // A folder outside the list has index -1 and so never yields a reason on either side. From
    // core (0) to platform (2) is refused, from session (3) to data (1) is fine, and a folder may
    // reach itself.
    const qsizetype own = kLogicFloors.indexOf(from);
    const qsizetype other = kLogicFloors.indexOf(to);
    if (own < 0 || other <= own)
        return std::nullopt;
    return QStringLiteral("core, data, platform and session stand on one another in that order: ") + from
        + QStringLiteral(" reaches nothing of ") + to + QStringLiteral("/");
}

// Prefix and suffix together cover QtWidgets as well as QtSvgWidgets and the like; QtPrintSupport
// lacks the suffix and has to be named.
bool isWidgetModule(const QString &module)
{
    return module == QLatin1String("QtPrintSupport")
        || (module.startsWith(QLatin1String("Qt")) && module.endsWith(QLatin1String("Widgets")));
}

} // namespace

QList<Include> includesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    // The match is purely textual. Only blanks may stand before the #, so a line commented out
    // with // is skipped, while an include inside an inactive #if still counts. Group 1 holds the
    // opening delimiter and group 2 the target.
    static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                       QRegularExpression::MultilineOption);
    QList<Include> out;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(2), m.captured(1) == QLatin1String("<")});
    }
    return out;
}

LayerRules::LayerRules(QHash<QString, QList<Include>> files, QList<Area> areas, QSet<QString> widgetHeaders)
    : m_files(std::move(files))
    , m_areas(std::move(areas))
    , m_widgetHeaders(std::move(widgetHeaders))
{
    // Turns the source lists around so that isLogic() can ask which library a file belongs to. A
    // source listed by two areas keeps the later one, as insert() replaces.
    for (const Area &area : m_areas) {
        for (const QString &source : area.sources)
            m_libraryOfFile.insert(source, area.name);
    }
}

LayerRules LayerRules::read(const QString &sourceDir, const QString &manifestPath, const QString &qtHeaders)
{
    QHash<QString, QList<Include>> files;
    const QDir root(sourceDir);
    for (QDirIterator it(sourceDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        // Keys are relative to src/, since the rules take the first folder of a path as its layer.
        files.insert(root.relativeFilePath(path), includesOf(path));
    }

    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the area manifest " + manifestPath.toStdString());
    QList<Area> areas;
    // A line reads name|folder|dependencies|sources, with blanks between the entries of the last
    // two fields. Lines that do not split into exactly four fields are passed over, among them the
    // empty one after a final newline.
    for (const QString &line : QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() != 4)
            continue;
        areas.append({parts[0], parts[1], parts[2].split(QLatin1Char(' '), Qt::SkipEmptyParts),
                      parts[3].split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }

    // A widget header is one of a widget module that no other module has (QtWidgets still forwards a few
    // that moved to QtGui).
    QSet<QString> widgetHeaders;
    QSet<QString> otherHeaders;
    const QDir qt(qtHeaders);
    for (const QString &module : qt.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QSet<QString> &into = isWidgetModule(module) ? widgetHeaders : otherHeaders;
        for (const QString &name : QDir(qt.filePath(module)).entryList(QDir::Files))
            into.insert(name);
    }
    // This has to wait until all modules are collected, because a name may turn up in another
    // module after the widget module was read.
    widgetHeaders.subtract(otherHeaders);
    // With an empty set a plain <QWidget> would pass every rule, so a wrong header path stops the
    // run instead of giving a clean report.
    if (widgetHeaders.isEmpty())
        throw std::runtime_error("no widget headers under " + qtHeaders.toStdString());
    return LayerRules(std::move(files), std::move(areas), std::move(widgetHeaders));
}

bool LayerRules::isLogic(const QString &file) const
{
    // The keyboard's widget half lies under core/ but is told apart by its library. A file that no
    // area lists has an empty library name and counts as logic by its folder alone.
    return kLogicFolders.contains(topOf(file)) && m_libraryOfFile.value(file) != kKeyboardWidgets;
}

bool LayerRules::isHolder(const QString &file) const
{
    // Goes by the file name in whatever folder: "team_cubit.cpp" matches, "nav_section.h" does
    // not.
    static const QRegularExpression re(QStringLiteral(R"(_(cubit|bloc|state|event)\.(h|cpp)$)"));
    return re.match(file).hasMatch() && !kNotHolders.contains(file);
}

bool LayerRules::isWidgetHeader(const Include &include) const
{
    if (!include.angled)
        return false;
    // With a path such as QtWidgets/QLabel the module decides; a bare name is looked up among the
    // headers collected from Qt.
    if (include.target.contains(QLatin1Char('/')))
        return isWidgetModule(topOf(include.target));
    return m_widgetHeaders.contains(include.target);
}

std::optional<QString> LayerRules::resolve(const QString &file, const Include &include) const
{
    if (include.angled)
        return std::nullopt;
    // The including file's own folder is tried before src/, so "notices.h" in shared/row_text.h
    // becomes shared/notices.h. cleanPath() folds any "..", which the keys of m_files do not
    // contain.
    const QString beside = QDir::cleanPath(folderOf(file) + QLatin1Char('/') + include.target);
    if (m_files.contains(beside))
        return beside;
    if (m_files.contains(include.target))
        return include.target;
    return std::nullopt;
}

bool LayerRules::reachesWidgets(const QString &file) const
{
    if (const auto known = m_reachesWidgets.constFind(file); known != m_reachesWidgets.cend())
        return *known;
    m_reachesWidgets.insert(file, false); // a cycle of headers adds nothing
    bool reaches = false;
    // A file that is not in the table has an empty include list and so reaches nothing. For
    // shared/row_text.h the walk goes on to shared/notices.h, which includes <QWidget>, and the
    // answer is true.
    for (const Include &include : m_files.value(file)) {
        const std::optional<QString> target = resolve(file, include);
        if (isWidgetHeader(include) || (target && reachesWidgets(*target))) {
            reaches = true;
            break;
        }
    }
    m_reachesWidgets.insert(file, reaches);
    return reaches;
}

std::optional<QString> LayerRules::forbiddenInclude(const QString &file, const Include &include) const
{
    const QString top = topOf(file);
    // A quoted target that matches no file is judged by its text as written, so
    // "platform/file_lock.h" still counts as platform. Angled includes get an empty folder, which
    // keeps them out of the folder rules.
    const QString target = resolve(file, include).value_or(include.target);
    const QString targetTop = include.angled ? QString() : topOf(target);

    if (targetTop == QLatin1String("main") && top != QLatin1String("main"))
        return QStringLiteral("start-up (main/) is included by nothing but itself");
    if (top == QLatin1String("shell") && targetTop == QLatin1String("features"))
        return QStringLiteral("the shell depends on the session, never on a feature area");
    // Stands before the logic check because it goes by folder, not library: the keyboard's widget
    // half may use widgets, yet still may not reach up to session/.
    if (const auto up = upAFloor(top, targetTop))
        return up;
    if (isLogic(file)) {
        if (isWidgetHeader(include))
            return QStringLiteral("logic (core, data, platform, session) includes no widget header");
        if (kViewFolders.contains(targetTop))
            return QStringLiteral("logic (core, data, platform, session) includes nothing of ") + targetTop
                + QStringLiteral("/");
        return std::nullopt;
    }
    // Logic files have returned by now, so a bloc in session/ is held to the logic rule and only
    // holders outside the logic folders get here.
    if (isHolder(file)) {
        if (isWidgetHeader(include))
            return QStringLiteral("a holder or its state includes no widget header");
        // Of the view folders a holder sees only its own folder and the kit, and of those no widget.
        const bool ownFolder = folderOf(target) == folderOf(file);
        if (targetTop == QLatin1String("shell") && !ownFolder)
            return QStringLiteral("a holder or its state includes nothing of shell/");
        if (targetTop == QLatin1String("features") && !ownFolder)
            return QStringLiteral("a holder includes no other feature area");
        if (kViewFolders.contains(targetTop) && reachesWidgets(target))
            return QStringLiteral("a holder includes a file that brings in widgets");
    }
    return std::nullopt;
}

std::optional<QString> LayerRules::forbiddenLink(const QString &name) const
{
    // The pointers refer to elements of m_areas, which does not change while this runs.
    QHash<QString, const Area *> byName;
    for (const Area &area : m_areas)
        byName.insert(area.name, &area);
    const Area *start = byName.value(name);
    if (!start)
        return std::nullopt;
    const QString top = topOf(start->folder);
    const bool logic = kLogicFolders.contains(top) && name != kKeyboardWidgets;
    const bool shell = top == QLatin1String("shell");
    // Libraries of the other folders, and the keyboard's widget half, have no link rule.
    if (!logic && !shell)
        return std::nullopt;

    // Breadth first, remembering how each library was reached so the message shows the chain.
    QHash<QString, QString> reachedFrom {{name, QString()}};
    // The starting library is recorded with an empty predecessor, which is what ends the walk back
    // when a chain is built.
    QStringList queue {name};
    while (!queue.isEmpty()) {
        const QString current = queue.takeFirst();
        const Area *area = byName.value(current);
        // Outside libraries such as Qt6::Core have no entry in the manifest. They were judged when
        // met as a dependency, and there is nothing to follow behind them.
        if (!area)
            continue;
        for (const QString &dep : area->depends) {
            // Keeps the first way a library was reached, which in this order is a shortest one,
            // and lets circular dependencies come to an end.
            if (reachedFrom.contains(dep))
                continue;
            reachedFrom.insert(dep, current);
            const Area *depArea = byName.value(dep);
            const QString depTop = depArea ? topOf(depArea->folder) : QString();
            // The shell is checked against features only. For logic the floor is that of the
            // starting library, not of the one in between. A logic library that links
            // orvane_keyboard is caught one step later, at the Qt6::Widgets behind it.
            const bool bad = shell ? depTop == QLatin1String("features")
                                   : kWidgetLinks.contains(dep) || kViewFolders.contains(depTop)
                    || upAFloor(top, depTop).has_value();
            if (bad) {
                QStringList chain {dep};
                // Walks back to the start. With dep orvane_shared reached from orvane_helpers,
                // itself reached from orvane_repositories, it yields those three names in link
                // order.
                for (QString at = current; !at.isEmpty(); at = reachedFrom.value(at))
                    chain.prepend(at);
                return QStringLiteral("links ") + dep + QStringLiteral(" (")
                    + chain.join(QStringLiteral(" -> ")) + QStringLiteral(")");
            }
            queue.append(dep);
        }
    }
    return std::nullopt;
}

QStringList LayerRules::violations() const
{
    QStringList out;
    QStringList files = m_files.keys();
    // Hash keys come in no fixed order; sorting keeps the report the same from run to run.
    files.sort();
    for (const QString &file : files) {
        for (const Include &include : m_files.value(file)) {
            if (const auto why = forbiddenInclude(file, include))
                out.append(QStringLiteral("src/") + file + QStringLiteral(": #include ")
                           + (include.angled ? QLatin1Char('<') : QLatin1Char('"')) + include.target
                           + (include.angled ? QLatin1Char('>') : QLatin1Char('"')) + QStringLiteral(" - ")
                           + *why);
        }
    }
    // A library adds at most one line, for the first forbidden link found, while a file adds one
    // for each bad include.
    for (const Area &area : m_areas) {
        if (const auto why = forbiddenLink(area.name))
            out.append(area.name + QStringLiteral(" (src/") + area.folder
                       + QStringLiteral("/CMakeLists.txt) ") + *why);
    }
    return out;
}

} // namespace orvane::test
