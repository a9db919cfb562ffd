#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

namespace orvane {

// The icons of the kit. Each one is a glyph of the Material Icons font compiled into the program, so none
// depends on a font the user has, and each takes any colour (the accent when none is given).
class AppIcons
{
public:
    static QIcon cloudOff(const QColor &color = QColor());
    static QIcon cloudDone(const QColor &color = QColor());
    static QIcon searchOff(const QColor &color = QColor());
    static QIcon search(const QColor &color = QColor());
    static QIcon calendar(const QColor &color = QColor());
    static QIcon download(const QColor &color = QColor());
    static QIcon table(const QColor &color = QColor());
    static QIcon printer(const QColor &color = QColor());
    static QIcon sync(const QColor &color = QColor());
    static QIcon syncProblem(const QColor &color = QColor());
    static QIcon clock(const QColor &color = QColor());
    static QIcon error(const QColor &color = QColor());
    static QIcon arrowUp(const QColor &color = QColor());
    static QIcon arrowDown(const QColor &color = QColor());
    // The program's mark (a long receipt).
    static QIcon logo(const QColor &color = QColor());
    static QIcon lock(const QColor &color = QColor());
    static QIcon logout(const QColor &color = QColor());
    static QIcon history(const QColor &color = QColor());
    static QIcon mail(const QColor &color = QColor());
    static QIcon visibility(const QColor &color = QColor());
    static QIcon visibilityOff(const QColor &color = QColor());

    // Any icon of the kit by its name ("cloud_off", "lock", "receipt_long", ...); an empty icon for a name
    // the kit does not have.
    static QIcon named(const QString &name, const QColor &color = QColor());
    // Every name `named` knows, in alphabetical order.
    static QStringList names();
    // The font family of the glyphs, loaded on first use; empty when the font could not be loaded.
    static QString fontFamily();
};

} // namespace orvane
