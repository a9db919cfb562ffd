/*
 * Follows the desktop's animation key through two gsettings child processes: a `get` for the
 * starting value and a `monitor` that keeps running for changes. Both hand their text to take(),
 * which stores the value and signals when it differs. The starting value arrives after the
 * constructor has returned, so until then reduced() answers false.
 */
#include "platform/motion_source.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvane {

namespace {

const QString kSchema = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

// Reads the desktop's "enable-animations" key once and then follows it with `gsettings monitor`. Without
// gsettings, or without the key, animations stay on.
class GSettingsMotionSource : public MotionSource
{
public:
    explicit GSettingsMotionSource(QObject *parent)
        : MotionSource(parent)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (tool.isEmpty())
            return;
        auto *read = new QProcess(this);
        // A failed `get`, for example for an unknown key, leaves m_reduced at false.
        connect(read, &QProcess::finished, this, [this, read](int code, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && code == 0)
                take(QString::fromUtf8(read->readAllStandardOutput()));
            read->deleteLater();
        });
        read->start(tool, {QStringLiteral("get"), kSchema, kKey});

        m_monitor = new QProcess(this);
        m_monitor->setProcessChannelMode(QProcess::SeparateChannels);
        connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
            // One signal can bring several lines or part of one; an incomplete line stays buffered
            // until its end arrives.
            while (m_monitor->canReadLine()) {
                const QString line = QString::fromUtf8(m_monitor->readLine());
                // "enable-animations: false"
                take(line.section(QLatin1Char(':'), 1));
            }
        });
        m_monitor->start(tool, {QStringLiteral("monitor"), kSchema, kKey});
    }

    ~GSettingsMotionSource() override
    {
        // The monitor does not end by itself, so it is killed and given up to a second to go.
        if (m_monitor && m_monitor->state() != QProcess::NotRunning) {
            m_monitor->kill();
            m_monitor->waitForFinished(1000);
        }
    }

    bool reduced() const override { return m_reduced; }

private:
    void take(const QString &value)
    {
        const QString v = value.trimmed();
        if (v != QLatin1String("true") && v != QLatin1String("false"))
            return;
        // The key says whether animations are enabled, so the meaning turns round: "false\n" is
        // trimmed to "false" and gives reduced = true. Text other than the two words changes
        // nothing.
        const bool reduced = v == QLatin1String("false");
        if (reduced == m_reduced)
            return;
        m_reduced = reduced;
        Q_EMIT reducedChanged(reduced);
    }

    QProcess *m_monitor = nullptr;
    bool m_reduced = false;
};

} // namespace

MotionSource *createSystemMotionSource(QObject *parent)
{
    return new GSettingsMotionSource(parent);
}

} // namespace orvane
