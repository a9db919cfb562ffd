#pragma once

#include "main/app_entry.h"

#include <QString>

#include <memory>

class QLibrary;
class QWidget;

namespace orvane {

class PlatformServices;
struct HostProject;

// The application library as the host sees it: loaded from the project's path, started through its one
// exported entry point.
class AppEngine
{
public:
    AppEngine();
    ~AppEngine();

    // Loads the library and finds its entry point; false, with the reason in errorString(), when either
    // fails.
    bool load(const HostProject &project);
    // Runs the entry point; the root view it builds, or null (with the reason) when it could not start.
    QWidget *start(const HostProject &project, const PlatformServices &services);

    QString errorString() const { return m_error; }

private:
    std::unique_ptr<QLibrary> m_library;
    AppEntryPoint m_entryPoint = nullptr;
    QString m_error;
};

} // namespace orvane
