#pragma once

#include "host_project.h"
#include "service_registry.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvane {

class AppEngine;

// The program's one top-level window. It starts the application library when it is opened, registers the
// platform services, holds the library's root view as its content and shows itself only once that content
// has drawn its first frame.
class HostWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HostWindow(HostProject project, QWidget *parent = nullptr);
    ~HostWindow() override;

    // Creates the window hidden with a title, an origin and a size in logical pixels (scaled to the monitor's
    // DPI) and starts the application inside it; false when that failed (errorString() says why).
    bool Open(const QString &title, QPoint origin, QSize size);
    // Shows the window in its normal state.
    void Reveal();
    // Releases the content and the application's view, and hides the window.
    void Close();
    // Makes a widget the content that fills the window.
    void AttachContent(QWidget *content);
    QRect ClientArea() const;
    // Whether closing the window ends the program's event loop.
    void QuitWhenClosed(bool quit);

    QWidget *content() const { return m_content; }
    const ServiceRegistry &services() const { return m_services; }
    QString errorString() const { return m_error; }

protected:
    bool AfterCreate();
    void BeforeDestroy();

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void revealAfterFirstFrame();

    HostProject m_project;
    std::unique_ptr<AppEngine> m_engine;
    ServiceRegistry m_services;
    QPointer<QWidget> m_content;
    QString m_error;
    bool m_open = false;
    bool m_quitWhenClosed = false;
};

} // namespace orvane
