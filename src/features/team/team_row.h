#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace orvane {

// One row of the companies or users list: a round avatar with the name's first letter, the title and the
// subtitle, and room at the end for the row's controls.
class TeamRow : public QWidget
{
    Q_OBJECT

public:
    TeamRow(const QString &name, const QString &title, const QString &subtitle, bool highlighted,
            QWidget *parent = nullptr);

    // The avatar's letter: the name's first character in upper case, "?" for an empty name.
    static QString initial(const QString &name);

    QHBoxLayout *trailing() const { return m_trailing; }

private:
    QHBoxLayout *m_trailing;
};

// A small rounded label such as a role or "Open now".
QWidget *smallChip(const QString &text, QWidget *parent);

} // namespace orvane
