#include "host_window.h"

#include "app_engine.h"
#include "host_platform.h"
#include "native_plugins.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

HostWindow::HostWindow(HostProject project, QWidget *parent)
    : QWidget(parent)
    , m_project(std::move(project))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HostWindow::~HostWindow()
{
    BeforeDestroy();
}

bool HostWindow::Open(const QString &title, QPoint origin, QSize size)
{
    Close();
    setWindowTitle(title);
    move(origin);
    resize(size);
    host_platform::prepareWindow(this, origin, size);
    m_open = AfterCreate();
    return m_open;
}

bool HostWindow::AfterCreate()
{
    const QRect area = ClientArea();
    auto engine = std::make_unique<AppEngine>();
    if (!engine->load(m_project)) {
        m_error = engine->errorString();
        return false;
    }
    m_engine = std::move(engine);
    m_services = ServiceRegistry();
    RegisterNativePlugins(m_services);
    QWidget *view = m_engine->start(m_project, m_services);
    if (!view) {
        m_error = m_engine->errorString();
        return false;
    }
    view->resize(area.size());
    AttachContent(view);
    m_error.clear();
    revealAfterFirstFrame();
    return true;
}

void HostWindow::revealAfterFirstFrame()
{
    // Layouts and polish requests of the new content are handled on the next turn of the event loop; the
    // content then draws its first frame off screen, and the window appears with that frame instead of an
    // empty one.
    QTimer::singleShot(0, this, [this] {
        if (!m_open || !m_content)
            return;
        if (layout())
            layout()->activate();
        QImage frame(m_content->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_content->render(&frame);
        Reveal();
    });
}

void HostWindow::Reveal()
{
    if (!m_open)
        return;
    showNormal();
    // A window manager hands a new window the keyboard; without one nobody does, and the window would stay
    // inactive (no focus ring, keys going wherever the pointer is) until a click. Asking for it ourselves is
    // harmless under a window manager.
    raise();
    activateWindow();
}

void HostWindow::Close()
{
    BeforeDestroy();
    m_open = false;
    hide();
}

void HostWindow::BeforeDestroy()
{
    // The view may be the one asking for the window to close, from inside its own handler: it goes on the
    // next turn of the event loop, not under its own feet.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_engine.reset();
}

void HostWindow::AttachContent(QWidget *content)
{
    if (m_content && m_content != content)
        m_content->deleteLater();
    m_content = content;
    layout()->addWidget(content);
    content->setFocus();
}

QRect HostWindow::ClientArea() const
{
    return rect();
}

void HostWindow::QuitWhenClosed(bool quit)
{
    m_quitWhenClosed = quit;
}

bool HostWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_content) {
        QWidget *focused = focusWidget();
        if (!focused || (focused != m_content && !m_content->isAncestorOf(focused)))
            m_content->setFocus();
    }
    return QWidget::event(event);
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    const bool wasOpen = m_open;
    Close();
    if (wasOpen && m_quitWhenClosed)
        QCoreApplication::quit();
}

bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (host_platform::handleNativeEvent(this, eventType, message))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace orvane

#include "moc_host_window.cpp"
