// Host duties on platforms other than Windows: the arguments come from argv, and Qt scales the window to the
// screen's DPI by itself.
#include "host_platform.h"

#include <QString>

namespace orvane::host_platform {

void startProcess() { }

void endProcess() { }

std::vector<std::string> readArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    return arguments;
}

void prepareWindow(QWidget *, QPoint, QSize) { }

bool handleNativeEvent(QWidget *, const QByteArray &, void *)
{
    return false;
}

} // namespace orvane::host_platform
