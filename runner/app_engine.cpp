#include "app_engine.h"

#include "host_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>

namespace orvane {

AppEngine::AppEngine() = default;

// The library stays loaded: widgets, queued events and static objects of it may outlive this object, and
// unloading code that still runs would crash the program on its way out.
AppEngine::~AppEngine() = default;

bool AppEngine::load(const HostProject &project)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(project.applicationLibrary);
    m_entryPoint = nullptr;
    m_library = std::make_unique<QLibrary>(path);
    if (!m_library->load()) {
        m_error = m_library->errorString();
        return false;
    }
    m_entryPoint = reinterpret_cast<AppEntryPoint>(m_library->resolve(kAppEntryPointSymbol));
    if (!m_entryPoint) {
        m_error = QStringLiteral("the application library %1 has no entry point %2")
                      .arg(path, QLatin1String(kAppEntryPointSymbol));
        return false;
    }
    m_error.clear();
    return true;
}

QWidget *AppEngine::start(const HostProject &project, const PlatformServices &services)
{
    if (!m_entryPoint) {
        m_error = QStringLiteral("the application library is not loaded");
        return nullptr;
    }
    AppStart start;
    start.arguments = project.entryPointArguments;
    start.services = &services;
    QWidget *root = m_entryPoint(&start);
    if (!root)
        m_error = QStringLiteral("the application library did not start");
    return root;
}

} // namespace orvane
