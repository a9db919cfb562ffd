#pragma once

#include <QObject>

namespace orvane {

// The base of every state holder. A screen connects `changed()` to its render function and reads the
// holder's current state there. A closed holder publishes nothing more.
class HolderBase : public QObject
{
    Q_OBJECT

public:
    explicit HolderBase(QObject *parent = nullptr);
    ~HolderBase() override;

    // Stops publishing and releases what the holder subscribed to. Safe to call more than once.
    void close();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void changed();

protected:
    // Called once by close(); holders cancel subscriptions and timers here.
    virtual void onClose() { }
    void publish();

private:
    bool m_closed = false;
};

} // namespace orvane
