/*
 * Puts a Qt message handler in place that ends the process on a fatal message and passes other
 * messages to the handler it replaced.
 */
#include "window_system_guard.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace orvane {

namespace {

// Global because a Qt handler is a plain function; only one guard may be active at a time.
QtMessageHandler g_previous = nullptr;

void exitOnFatal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
        // _Exit need not flush open streams, so the message is flushed first.
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_previous)
        g_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

WindowSystemGuard::WindowSystemGuard()
{
    g_previous = qInstallMessageHandler(exitOnFatal);
}

WindowSystemGuard::~WindowSystemGuard()
{
    release();
}

void WindowSystemGuard::release()
{
    if (!m_active)
        return;
    m_active = false;
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

} // namespace orvane
