#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace orvane::test {

// A receipt printer on 127.0.0.1 with a port the system chooses. `record` keeps every byte and the size of
// every read; `stall` accepts connections and never reads; `refuse` closes the listener so connecting is
// refused.
class FakeReceiptPrinter : public QObject
{
public:
    enum class Mode { record, stall };

    explicit FakeReceiptPrinter(Mode mode = Mode::record);

    quint16 port() const { return m_port; }
    QString address() const;
    void refuse();

    QByteArray received;
    int connections = 0;
    bool closedByClient = false;

private:
    QTcpServer m_server;
    Mode m_mode;
    quint16 m_port = 0;
};

} // namespace orvane::test
