// Takes the exclusive lock on PATH the way every connector does, prints "LOCKED" and holds it until its
// standard input closes or it is killed: `lock_holder PATH [--spawn PROGRAM ARGS...]`. With --spawn it
// first starts PROGRAM detached and prints "CHILD <pid>", to show that a child does not keep the lock.
#include "platform/file_lock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "lock_holder: PATH [--spawn PROGRAM ARGS...]\n");
        return 2;
    }
    orvane::FileLock lock(args.first());
    switch (lock.tryLock()) {
    case orvane::FileLock::Outcome::Held:
        break;
    case orvane::FileLock::Outcome::HeldElsewhere:
        std::printf("BUSY\n");
        return 1;
    case orvane::FileLock::Outcome::Failed:
        std::fprintf(stderr, "lock_holder: %s\n", qPrintable(lock.error()));
        return 1;
    }
    if (args.size() > 2 && args.at(1) == QLatin1String("--spawn")) {
        qint64 pid = 0;
        if (!QProcess::startDetached(args.at(2), args.mid(3), QString(), &pid)) {
            std::fprintf(stderr, "lock_holder: cannot start %s\n", qPrintable(args.at(2)));
            return 1;
        }
        std::printf("CHILD %lld\n", static_cast<long long>(pid));
    }
    std::printf("LOCKED\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}
