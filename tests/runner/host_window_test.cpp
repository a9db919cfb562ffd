/*
 * Checks the hosting of an application library at two levels. In-process tests build a HostWindow
 * from projectFor, open it with openHost, and then read the content widget's properties, through
 * which the probe library reports what it saw at start. Opening leaves the window hidden and
 * showing comes later, so those tests wait on the event loop before they look at visibility, focus
 * or pixels. The program tests start whole executables through runProgram and compare exit code,
 * output lines and error text gathered in one ProgramRun.
 */
#include "host_window.h"
#include "native_plugins.h"
#include "service_registry.h"
#include "support/run_task.h"

#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Compared as a whole vector, so a service that is added, dropped or moved fails the tests just as
// a wrong one does.
const std::vector<PlatformService> kServicesInOrder = {
    PlatformService::SecureStorage, PlatformService::Geolocation, PlatformService::BluetoothThermalPrinter,
    PlatformService::Printing,      PlatformService::UrlLauncher,
};

QVariantList asVariants(const std::vector<PlatformService> &services)
{
    // The enumerators go in as plain ints, the form in which they are compared with the root
    // widget's "services" property.
    QVariantList list;
    for (PlatformService service : services)
        list << static_cast<int>(service);
    return list;
}

HostProject projectFor(const char *library, std::vector<std::string> arguments = {})
{
    HostProject project;
    project.applicationLibrary = QString::fromUtf8(library);
    project.entryPointArguments = std::move(arguments);
    return project;
}

bool openHost(HostWindow &window)
{
    // The first window test relies on these numbers: 1280x720 puts the centre pixel it samples at
    // (640, 360).
    return window.Open(QStringLiteral("Orvane"), QPoint(10, 10), QSize(1280, 720));
}

} // namespace

// ---- The registry of services ----------------------------------------------------------------------------

TEST(ServiceRegistryTest, RegistersTheFiveServicesOnceInOrder)
{
    ServiceRegistry registry;
    RegisterNativePlugins(registry);
    // The second call must change nothing, because add answers false for a service that is already
    // present.
    RegisterNativePlugins(registry);
    EXPECT_EQ(registry.registered(), kServicesInOrder);
    EXPECT_FALSE(registry.add(PlatformService::Printing));
    EXPECT_TRUE(registry.offers(PlatformService::UrlLauncher));
    // A new registry is empty even after the calls above, so registration belongs to the instance
    // and not to the process.
    EXPECT_FALSE(ServiceRegistry().offers(PlatformService::SecureStorage));
}

// ---- Opening the window in-process ----------------------------------------------------------------------

TEST(HostWindowTest, StartsTheLibraryHiddenAndShowsOnceTheFirstFrameIsDrawn)
{
    // Chosen to expose a lossy hand-over: an empty text that must keep its place, UTF-8 outside
    // ASCII, and a text with a space that must not be split.
    const std::vector<std::string> arguments = {"one", "", "\xE0\xA4\xA8\xE0\xA4\xAE", "two words"};
    HostWindow window(projectFor(ORVANE_HOST_PROBE_LIBRARY, arguments));
    ASSERT_TRUE(openHost(window)) << qPrintable(window.errorString());

    // This has to come before the waits below, since they run the event loop in which the window
    // may appear.
    EXPECT_FALSE(window.isVisible());
    QWidget *root = window.content();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), QStringLiteral("probeRoot"));
    EXPECT_EQ(root->parentWidget(), &window);
    EXPECT_EQ(root->property("visibleAtStart").toInt(), 0);
    EXPECT_EQ(root->property("arguments").toStringList(),
              (QStringList {QStringLiteral("one"), QString(), QString::fromUtf8("\xE0\xA4\xA8\xE0\xA4\xAE"),
                            QStringLiteral("two words")}));
    // The services are registered before the library starts, and it sees them in order.
    EXPECT_EQ(root->property("services").toList(), asVariants(kServicesInOrder));
    EXPECT_EQ(window.services().registered(), kServicesInOrder);

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, test::waitBound()));
    // The content drew a whole frame off screen before the window appeared, and what the window then shows
    // is that content at its full size: its first paint into the window was already laid out, and the
    // pixels on the screen are its colour.
    EXPECT_TRUE(root->property("renderedWhileHidden").toBool());
    // A dynamic property that was never set reads as an invalid QVariant, so validity marks the
    // moment of the first paint on screen.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return root->property("firstOnScreenSize").isValid(); }, test::waitBound()));
    EXPECT_EQ(root->property("firstOnScreenSize").toSize(), QSize(1280, 720));
    const QColor probeColour(0x12, 0x9a, 0x5c);
    const auto shownCentre = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().pixelColor(640, 360);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownCentre() == probeColour; }, test::waitBound()));
    // The wait yields only true or false; comparing once more puts the colour actually found into
    // the failure message.
    EXPECT_EQ(shownCentre(), probeColour);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvane"));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_EQ(root->size(), window.size());

    // Activating the window gives the application's view the keyboard focus.
    window.activateWindow();
    // Focus arrives with the window's activation, which the window system grants asynchronously,
    // hence a wait and not a direct check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->hasFocus(); }, test::waitBound()));
}

TEST(HostWindowTest, StartsTheRealApplicationLibrary)
{
    HostWindow window(projectFor(ORVANE_APP_LIBRARY, {"--anything"}));
    ASSERT_TRUE(openHost(window)) << qPrintable(window.errorString());
    ASSERT_NE(window.content(), nullptr);
    EXPECT_EQ(window.content()->objectName(), QStringLiteral("orvaneRoot"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, test::waitBound()));
}

TEST(HostWindowTest, FailsToOpenAndShowsNothingWhenTheLibraryCannotStart)
{
    struct Case
    {
        const char *name;
        const char *library;
        const char *flag;
        const char *errorPart;
        // Tells how far opening got. The first two cases fail before registration and leave the
        // registry empty; a refusing entry point is reached only after it, so the services are
        // there.
        bool servicesRegistered;
    };
    const Case cases[] = {
        {"missing library", ORVANE_HOST_MISSING_LIBRARY, "", "app.so", false},
        {"library without the entry point", ORVANE_HOST_NO_ENTRY_LIBRARY, "", "orvane_app_entry", false},
        {"entry point that refuses to start", ORVANE_HOST_PROBE_LIBRARY, "--refuse", "did not start", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with an empty flag still pass one argument, the empty text, and not an empty list.
        HostWindow window(projectFor(c.library, {c.flag}));
        EXPECT_FALSE(openHost(window));
        EXPECT_TRUE(window.errorString().contains(QLatin1String(c.errorPart)))
            << qPrintable(window.errorString());
        EXPECT_EQ(window.content(), nullptr);
        EXPECT_EQ(window.services().registered().empty(), !c.servicesRegistered);
        ASSERT_TRUE(test::waitForQueuedWork()); // a frame on its way
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(HostWindowTest, OpeningAgainReplacesTheViewAndRegistersTheServicesAfresh)
{
    HostWindow window(projectFor(ORVANE_HOST_PROBE_LIBRARY));
    ASSERT_TRUE(openHost(window));
    // A QPointer turns null when its widget is destroyed, so the end of the old view can be
    // observed without touching a dangling pointer. The wait allows for a deletion that happens in
    // the event loop.
    QPointer<QWidget> first = window.content();
    ASSERT_TRUE(openHost(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, test::waitBound()));
    ASSERT_NE(window.content(), nullptr);
    EXPECT_EQ(window.services().registered(), kServicesInOrder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, test::waitBound()));
}

TEST(HostWindowTest, ClosingReleasesTheView)
{
    HostWindow window(projectFor(ORVANE_HOST_PROBE_LIBRARY));
    ASSERT_TRUE(openHost(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, test::waitBound()));
    // Must be taken before close, because content() is null right after it while the widget itself
    // may live until the event loop deletes it.
    QPointer<QWidget> root = window.content();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.content(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.isNull(); }, test::waitBound()));
    // A closed window is not revealed by a frame still on its way.
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_FALSE(window.isVisible());
}

// ---- The program ----------------------------------------------------------------------------------------

namespace {

struct ProgramRun
{
    // The defaults describe a failed run, so a process that never finishes fails both the status
    // and the exit code checks.
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QStringList lines;
    QString errors;
};

ProgramRun runProgram(const char *program, const QStringList &arguments,
                      const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(program), arguments);
    ProgramRun run;
    // False after 60 seconds, or at once when the program could not be started. The second wait
    // after kill lets the process end before QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("did not finish");
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    // Skipping empty parts drops the piece after the last newline. An empty argument is not lost
    // by this, as its line still holds the word "argument".
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform chosen by whoever runs the tests is kept; otherwise offscreen lets the programs
    // run without a display.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QString hexLine(const QByteArray &utf8)
{
    // Hex keeps the comparison free of the output's text encoding: "two words" becomes "argument
    // 74776f20776f726473".
    return QStringLiteral("argument ") + QString::fromLatin1(utf8.toHex());
}

} // namespace

TEST(HostProgramTest, HandsOnTheArgumentsAndEndsWithZeroWhenTheWindowCloses)
{
    const QByteArray hindi("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87");
    const ProgramRun run = runProgram(ORVANE_HOST_PROBE_PROGRAM,
                                      {QStringLiteral("--close-when-shown"), QStringLiteral("two words"),
                                       QString(), QString::fromUtf8(hindi)},
                                      programEnvironment());
    // An exit code means something only after a normal exit, so the status is asserted first.
    ASSERT_EQ(run.status, QProcess::NormalExit) << qPrintable(run.errors);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    // The whole output is compared, order included: arguments and services are reported before the
    // window is shown. The switch that closes the window is listed too, so the host strips nothing
    // from the arguments.
    const QStringList expected = {
        QStringLiteral("visible-at-start 0"),
        hexLine("--close-when-shown"),
        hexLine("two words"),
        hexLine(""),
        hexLine(hindi),
        QStringLiteral("service 0"),
        QStringLiteral("service 1"),
        QStringLiteral("service 2"),
        QStringLiteral("service 3"),
        QStringLiteral("service 4"),
        QStringLiteral("shown painted-before 1"),
    };
    EXPECT_EQ(run.lines, expected) << qPrintable(run.errors);
}

TEST(HostProgramTest, EndsWithOneWhenTheWindowCannotBeOpened)
{
    struct Case
    {
        const char *name;
        const char *program;
        QStringList arguments;
        QProcessEnvironment environment;
        const char *errorPart;
    };
    // Asks for X11 on a display number that no server is expected to serve, and removes the
    // Wayland display. The loop still demands a normal exit with 1, so an abort during Qt's
    // start-up would fail this case.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    noDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97531"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Case cases[] = {
        {"no application library beside the program",
         ORVANE_HOST_BARE_PROGRAM,
         {},
         programEnvironment(),
         "app.so"},
        {"the application refuses to start",
         ORVANE_HOST_PROBE_PROGRAM,
         {QStringLiteral("--refuse")},
         programEnvironment(),
         "did not start"},
        {"no window system", ORVANE_HOST_PROBE_PROGRAM, {}, noDisplay, "platform plugin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(c.program, c.arguments, c.environment);
        EXPECT_EQ(run.status, QProcess::NormalExit) << qPrintable(run.errors);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.errors);
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.errorPart))) << qPrintable(run.errors);
        // The error text alone is not enough: the window must also never have been shown on the
        // way to the failure.
        EXPECT_FALSE(run.lines.contains(QStringLiteral("shown painted-before 1")));
    }
}
