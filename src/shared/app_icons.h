#pragma once

#include <QColor>
#include <QIcon>

namespace orvane {

// The small line icons of the kit, drawn in code so that they need no files and take any colour.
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
};

} // namespace orvane
