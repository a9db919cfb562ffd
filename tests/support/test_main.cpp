#include <QApplication>
#include <QEvent>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    // Tests never need a real screen; ctest's discovery runs the binaries without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test runs may touch the user's own settings or data folders.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane-tests"));
    const int result = RUN_ALL_TESTS();
    // What the last tests ended finishes from posted events: coroutines resumed by an aborted request,
    // objects released with deleteLater. Deliver them before the leak check at exit.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}
