// The import screen while a big workbook is read and while a changed column match is applied to the rows
// read: the real screen and holder (offscreen platform), with a timer ticking every 2 ms on the screen's
// thread; the longest gap between two ticks is the longest stall of the UI loop. Each measure runs from the
// click (or the choice) until the review lists its rows to the end and the screen has gone quiet, with the
// program's theme on.
// No bound is set for these
// stalls elsewhere: 50 ms, a few frames, is the bound here.
// `bench_import_ui FILE` reads FILE, an item workbook made by `bench_import generate-xlsx`, and prints each
// stall beside its bound; exits 1 when one is above it. scripts/bench-import runs it.
#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sqlite_prefs_store.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "features/import/import_screen.h"
#include "memory_secure_store.h"
#include "shared/design/app_theme.h"
#include "shared/file_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orvane;

namespace {

constexpr double kBoundMs = 50;
constexpr int kTickMs = 2;
constexpr int kQuietMs = 300; // the screen's own follow-up (layout, paint) after the holder is done

// The open dialog answered with one file at once.
class GivenFile : public FileDialogs
{
public:
    explicit GivenFile(QString path)
        : m_path(std::move(path))
    { }
    void openFile(const QStringList &, QWidget *, Picked picked) override { picked(m_path); }
    void saveFile(const QString &, QWidget *, Picked) override { }

private:
    QString m_path;
};

struct Stall
{
    double longestMs = 0;
    qint64 totalMs = 0;
    bool finished = false;
};

// Starts `action`, then turns the event loop until `done()` holds and kQuietMs more have passed, noting the
// longest gap between two ticks of a 2 ms timer.
Stall measure(const std::function<void()> &action, const std::function<bool()> &done, int timeoutMs = 600000)
{
    Stall stall;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    qint64 last = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stall.longestMs = std::max(stall.longestMs, (now - last) / 1e6);
        last = now;
    });
    clock.start();
    ticker.start();
    action();
    qint64 doneAt = -1;
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (doneAt < 0 && done())
            doneAt = clock.elapsed();
        if (doneAt >= 0 && clock.elapsed() - doneAt >= kQuietMs)
            break;
    }
    // The gap up to now counts too: a stall at the very end is one.
    stall.longestMs = std::max(stall.longestMs, (clock.nsecsElapsed() - last) / 1e6);
    stall.finished = doneAt >= 0;
    stall.totalMs = doneAt;
    return stall;
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_import_ui ITEMS.xlsx\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    applyTheme(app, buildTheme(false)); // the program's own look: its style sheet costs time too
    QTemporaryDir dir;
    auto prefs = SqlitePrefsStore::openNow(dir.filePath(QStringLiteral("prefs.sqlite")));
    bench::MemorySecureStore secrets;
    TokenStore tokens(secrets);
    ResponseCache cache(*prefs);
    SyncQueue queue(*prefs);
    ApiClient client(tokens, cache, queue);
    ChangeBus bus;
    GivenFile dialogs(path);

    ImportScreen screen(client, bus, dialogs, itemImportSpec());
    screen.resize(1000, 800);
    screen.show();
    settle(500);
    ImportCubit &cubit = screen.cubit();
    QPushButton *choose = nullptr;
    for (QPushButton *b : screen.findChildren<QPushButton *>()) {
        if (b->accessibleName() == QStringLiteral("Choose file"))
            choose = b;
    }
    if (!choose)
        return 2;

    // Done once the review lists its rows to the end: the line counting the rows beyond the list comes
    // with the last of them.
    const auto listed = [&] {
        for (QLabel *label : screen.findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("… and ")))
                return true;
        }
        return false;
    };
    const Stall reading = measure([&] { choose->click(); }, [&] {
        return !cubit.state().reading && !cubit.state().rows.isEmpty() && listed();
    });
    const qsizetype rows = cubit.state().rows.size();
    settle(200);
    // The item code as the item's name: every row is matched and checked again.
    const Stall matching = measure(
        [&] {
            auto task = cubit.mappingChanged(QStringLiteral("Item Name"), 2);
            Q_UNUSED(task);
        },
        [&] {
            return !cubit.state().matching && cubit.state().rows.value(0).name() == QStringLiteral("C1")
                && listed();
        });

    std::printf("Import screen, %lld-row workbook, UI loop stalls (a timer every %d ms; bound 50 ms, no "
                "bound named elsewhere):\n",
                static_cast<long long>(rows), kTickMs);
    std::printf("  reading: longest stall %.1f ms (bound %.0f ms); %lld ms to the rows\n", reading.longestMs,
                kBoundMs, static_cast<long long>(reading.totalMs));
    std::printf("  re-matching: longest stall %.1f ms (bound %.0f ms); %lld ms to the rows\n",
                matching.longestMs, kBoundMs, static_cast<long long>(matching.totalMs));
    const bool ok = reading.finished && matching.finished && reading.longestMs <= kBoundMs
        && matching.longestMs <= kBoundMs;
    if (!reading.finished || !matching.finished)
        std::printf("  DID NOT FINISH\n");
    return ok ? 0 : 1;
}
