#pragma once

#include <QLineEdit>

#include <functional>

class QLabel;

namespace orvane {

// A text box that keeps what the user types and takes the holder's value only when its identity changes
// (a revision counter or value the holder raises when it changes the value by itself). Typing reports each
// change; a seed never does.
class SeededLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    SeededLineEdit(const QString &accessibleName, std::function<void(const QString &)> onTyped,
                   QWidget *parent = nullptr);

    // Takes `value` when `identity` differs from the last one seeded. Returns whether it did.
    bool seed(const QString &identity, const QString &value);
    const QString &identity() const { return m_identity; }
    // Right-aligned, decimal keypad hint.
    void makeNumeric();
    // A grey text at the box's start that stays while the user types (a currency sign); empty for none.
    void setPrefix(const QString &prefix);
    QString prefix() const;

private:
    QLabel *m_prefix = nullptr;
    QString m_identity;
    bool m_seeded = false;
};

} // namespace orvane
