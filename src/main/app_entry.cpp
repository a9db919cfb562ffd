/*
 * Exports the C function through which the host obtains the root view, turning exceptions during
 * start-up into a line on stderr and a null return.
 */
#include "app_entry.h"

#include "main.h"

#include <QWidget>
#include <QtGlobal>

#include <cstdio>
#include <exception>
#include <type_traits>

// Declared ahead of its definition so that the assertion below can name it.
extern "C" Q_DECL_EXPORT QWidget *orvane_app_entry(const orvane::AppStart *start);

// A lookup by symbol name checks no types, so a changed signature has to stop the build here.
static_assert(std::is_same_v<decltype(&orvane_app_entry), orvane::AppEntryPoint>,
              "the exported entry point must match what the host resolves");

extern "C" Q_DECL_EXPORT QWidget *orvane_app_entry(const orvane::AppStart *start)
{
    if (!start)
        return nullptr;
    // Nothing may unwind into the host through a C entry point.
    try {
        return orvane::main(*start);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Orvane could not start: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Orvane could not start.\n");
    }
    return nullptr;
}
