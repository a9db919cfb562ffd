#include <QApplication>
#include <QEvent>
#include <QStandardPaths>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <dirent.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The threads this process still has, itself included.
int threadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(tasks);
    return count;
}

} // namespace

#ifdef __SANITIZE_ADDRESS__
// The leak check reads no thread-local blocks through __tls_get_addr. This toolchain's sanitizer takes the
// block of a library loaded at run time, which glibc now allocates with malloc and no header, for one with
// the header of a glibc older than 2.25 whenever it starts 16 bytes past a page boundary: it reads a start
// and a size from the 16 bytes before it and crashes scanning that range ("Tracer caught signal 11", after
// every test passed). Such blocks are allocated by the dynamic linker, whose allocations the leak check
// counts as reachable and scans anyway, so it finds the same leaks without them.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char **argv)
{
    // Tests never need a real screen; ctest's discovery runs the binaries without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test runs may touch the user's own settings or data folders.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("orvane-tests"));
        result = RUN_ALL_TESTS();
        // What the last tests ended finishes from posted events: coroutines resumed by an aborted request,
        // objects released with deleteLater. Deliver them before the leak check.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QThreadPool::globalInstance()->waitForDone();
    }
    // The leak check stops every thread to read what it holds. A thread still on its way out (the pool's, any
    // thread a test started, which Qt leaves to end on its own) can bring that check down ("Tracer caught
    // signal 11") on a loaded machine: it runs here, once this is the last thread, rather than at exit beside
    // the pool's threads ending then.
    const auto start = std::chrono::steady_clock::now();
    while (threadCount() > 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check();
#endif
    return result;
}
