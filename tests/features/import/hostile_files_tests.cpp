/*
 * Feeds damaged, oversized and oddly written files to readTable and parseTallyMasters, and checks
 * how each read ends, how much memory it takes and how long. Each case is read in a forked child
 * whose exit code is turned back into an Outcome, so a crash costs one case and not the run. The
 * parent builds the bytes, the child reads them, and wait4 brings back the exit status together
 * with the memory figure.
 */
#include "core/api_exception.h"
#include "features/import/table_reader.h"
#include "features/import/tally_masters_reader.h"
#include "workbook_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace {

// The numbers double as the child's exit codes, so the first three must match what inChild passes
// to _exit. The child does not send crashed: a ChildRun starts with it and keeps it when the child
// is ended by a signal.
enum class Outcome { clean = 0, formatError = 1, otherError = 2, crashed = 3 };

struct ChildRun
{
    Outcome outcome = Outcome::crashed;
    long peakKb = 0; // the child's peak resident set
    qint64 ms = 0;
};

// Reads in a child process so that a crash or a blown memory budget cannot take the test run with it, and
// so that the child's own peak resident set can be measured.
ChildRun inChild(const std::function<void()> &read)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        int code = 0;
        try {
            read();
        } catch (const FormatError &) {
            code = 1;
        } catch (...) {
            code = 2;
        }
        // Leaves without running exit handlers or flushing the stdio buffers copied from the
        // parent, which could print the same output twice. It also keeps the child from returning
        // into the test loop.
        _exit(code);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    ChildRun run;
    run.ms = timer.elapsed();
    // Linux gives this figure in kilobytes, which is why the limit below is written as 256 * 1024
    // for 256 MB.
    run.peakKb = usage.ru_maxrss;
    if (WIFEXITED(status))
        run.outcome = static_cast<Outcome>(WEXITSTATUS(status));
    return run;
}

QByteArray repeated(char c, qsizetype size)
{
    return QByteArray(size, c);
}

TEST(HostileFiles, EndInAFormatErrorOrCleanRowsWithinTheirBudget)
{
    struct Case
    {
        const char *what;
        // A function and not the bytes themselves, so the large files are made one case at a time
        // and released at the end of their turn.
        std::function<QByteArray()> bytes;
        QString name;
        Outcome expected;
    };
    // Each entity is ten of the one before: a is 10 characters, b 100, c 1,000 and d 10,000. Three
    // &d; in the workbook part thus stand for 30,000 characters.
    const QByteArray bomb =
        "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";
    const Case cases[] = {
        {"a sheet inflating far past its packed size",
         [] {
             return test::simpleWorkbook("<row><c><v>1</v></c></row>" + repeated(' ', 200LL * 1024 * 1024));
         },
         QStringLiteral("a.xlsx"), Outcome::formatError},
        {"nested entities in a workbook part",
         [&] {
             return test::zipParts(
                 {{QStringLiteral("xl/workbook.xml"), bomb + "<workbook>&d;&d;&d;</workbook>"}});
         },
         QStringLiteral("a.xlsx"), Outcome::formatError},
        {"nested entities in a Tally file", [&] { return bomb + "<ENVELOPE>&d;&d;</ENVELOPE>"; },
         QStringLiteral("t.xml"), Outcome::formatError},
        {"a 100 MB cell in a workbook",
         [] {
             return test::simpleWorkbook("<row><c t=\"inlineStr\"><is><t>" + repeated('x', 100'000'000)
                                         + "</t></is></c></row>");
         },
         QStringLiteral("a.xlsx"), Outcome::formatError}, // 1000 times its packed size: refused as a bomb
        {"a file over the import limit", [] { return repeated('x', 101LL * 1024 * 1024); },
         QStringLiteral("a.csv"), Outcome::formatError},
        {"invalid UTF-8", [] { return QByteArray("Name\n\xC3\x28\xFF,x\n"); }, QStringLiteral("a.csv"),
         Outcome::clean},
        {"BOM, CRLF in quotes, doubled quotes",
         [] { return QByteArray("\xEF\xBB\xBFName,Note\r\n\"A \"\"x\"\"\",\"1\r\n2\"\r\n"); },
         QStringLiteral("a.csv"), Outcome::clean},
        {"a column past XFD", [] { return test::simpleWorkbook("<row><c r=\"XFE1\"><v>1</v></c></row>"); },
         QStringLiteral("a.xlsx"), Outcome::formatError},
        {"an empty sheet", [] { return test::simpleWorkbook(QByteArray()); }, QStringLiteral("a.xlsx"),
         Outcome::formatError},
        {"not a zip", [] { return repeated('P', 4096); }, QStringLiteral("a.xlsx"), Outcome::formatError},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = c.bytes();
        const QString name = c.name;
        const ChildRun run = inChild([&] {
            // The change to QString happens inside the child, so its memory and time count towards
            // the limits as well.
            if (name.endsWith(QStringLiteral(".xml")))
                parseTallyMasters(QString::fromUtf8(bytes));
            else
                readTable(bytes, name);
        });
        EXPECT_EQ(run.outcome, c.expected) << c.what;
        // Under the address sanitizer a child starts with the parent's shadow memory: no budget to hold.
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LE(run.peakKb, 256L * 1024) << c.what << ": " << run.peakKb << " kB";
#endif
        EXPECT_LE(run.ms, 5000) << c.what;
        std::printf("%-45s %6ld MB peak, %5lld ms\n", c.what, run.peakKb / 1024,
                    static_cast<long long>(run.ms));
    }
}

} // namespace
} // namespace orvane
