#pragma once

#include <QString>
#include <QStyle>
#include <QWidget>

#include <functional>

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
    // New texts for the same row (after a reload).
    void setTexts(const QString &name, const QString &title, const QString &subtitle);

private:
    QHBoxLayout *m_trailing;
};

// A small rounded label such as a role or "Open now".
QWidget *smallChip(const QString &text, QWidget *parent);

// Adds at the end of `row` an icon button named `objectName`, with `label` as its tip and accessible name,
// whose clicks call `onClick` queued under `screen`: the confirmation it opens runs its own loop, in which a
// reload may replace the row.
void addConfirmedRowAction(TeamRow *row, QWidget *screen, const QString &objectName,
                           QStyle::StandardPixmap icon, const QString &label, std::function<void()> onClick);

} // namespace orvane
