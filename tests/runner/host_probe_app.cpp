// A stand-in for the application library: reports what the host handed it, on standard output and as
// properties of its root view, and closes the host window once it is shown when asked to.
#include "main/app_entry.h"
#include "main/platform_services.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

class ProbeRoot : public QWidget
{
public:
    ProbeRoot() { setObjectName(QStringLiteral("probeRoot")); }

protected:
    // Fills itself with one colour. Records whether its frame was rendered off screen before the window was
    // shown, and the size it had when it first drew into the window itself.
    void paintEvent(QPaintEvent *) override
    {
        // A hidden window is never drawn on the screen: a paint then is a render into an image.
        const bool offScreen = !window()->isVisible();
        QPainter(this).fillRect(rect(), QColor(0x12, 0x9a, 0x5c));
        if (offScreen)
            setProperty("renderedWhileHidden", true);
        if (!offScreen && !property("firstOnScreenSize").isValid())
            setProperty("firstOnScreenSize", size());
    }
};

void say(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget *orvane_app_entry(const orvane::AppStart *start)
{
    const auto &arguments = start->arguments;
    const auto has = [&](const char *flag) {
        return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
    };

    int visible = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        visible += widget->isVisible() ? 1 : 0;
    say("visible-at-start " + QByteArray::number(visible));

    QStringList texts;
    for (const std::string &argument : arguments) {
        say("argument " + QByteArray::fromStdString(argument).toHex());
        texts << QString::fromStdString(argument);
    }
    QVariantList services;
    for (orvane::PlatformService service : start->services->registered()) {
        say("service " + QByteArray::number(static_cast<int>(service)));
        services << static_cast<int>(service);
    }
    if (has("--refuse")) {
        say("refused");
        return nullptr;
    }

    auto *root = new ProbeRoot;
    root->setProperty("arguments", texts);
    root->setProperty("services", services);
    root->setProperty("visibleAtStart", visible);
    if (has("--close-when-shown")) {
        auto *timer = new QTimer(root);
        QObject::connect(timer, &QTimer::timeout, root, [root, timer] {
            if (!root->window()->isVisible())
                return;
            timer->stop();
            say("shown painted-before "
                + QByteArray(root->property("renderedWhileHidden").toBool() ? "1" : "0"));
            root->window()->close();
        });
        timer->start(10);
    }
    return root;
}
