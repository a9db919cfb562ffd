#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvane {

// A stream of an optional id (the signed-in user's id, the signed-in firm's id) made from the session's
// state changes. A value equal to the previous one is not repeated; listeners hear only the changes made
// after they connected.
class IdStream : public QObject
{
    Q_OBJECT

public:
    explicit IdStream(QObject *parent = nullptr);

    // Announces `value` unless it equals the last value pushed.
    void push(const std::optional<QString> &value);
    const std::optional<QString> &last() const { return m_last; }

Q_SIGNALS:
    void changed(const std::optional<QString> &value);

private:
    std::optional<QString> m_last;
    bool m_started = false;
};

} // namespace orvane
