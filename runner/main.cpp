// The host program: creates the application object and the one window, starts the application library inside
// it and runs the event loop until the window is closed.
#include "host_platform.h"
#include "host_project.h"
#include "host_window.h"
#include "window_system_guard.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace orvane;

    host_platform::startProcess();

    HostProject project;
    project.applicationLibrary = QStringLiteral("data/app.so");
    project.entryPointArguments = host_platform::readArguments(argc, argv);

    WindowSystemGuard guard;
    QApplication application(argc, argv);
    // The window alone decides when the program ends, once.
    QApplication::setQuitOnLastWindowClosed(false);

    HostWindow window(std::move(project));
    if (!window.Open(QStringLiteral("Orvane"), QPoint(10, 10), QSize(1280, 720))) {
        std::fprintf(stderr, "Orvane could not open its window: %s\n", qUtf8Printable(window.errorString()));
        return 1;
    }
    guard.release();
    window.QuitWhenClosed(true);

    const int code = QApplication::exec();
    host_platform::endProcess();
    return code;
}
