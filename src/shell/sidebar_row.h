#pragma once

#include <QIcon>
#include <QPushButton>
#include <QStringList>

namespace orvane {

// A title as a button or menu shows it: "&" marks a mnemonic there, so "Cash & Bank" doubles it to show as
// written.
QString sidebarShownTitle(QString text);

// One row of the sidebar: an icon, one or two lines of text, and an optional chevron at the far end. The
// column never scrolls sideways: a one-line title too long for it goes on over a second line, and what still
// has no room ends in "…", whole in the row's tooltip. Enter opens the row as Space does.
class SidebarRow : public QPushButton
{
    Q_OBJECT

public:
    SidebarRow(const QString &key, QStringList lines, QWidget *parent = nullptr);

    // What identifies the row across rebuilds: a location, or the title of a section.
    const QString &key() const { return m_key; }
    // The lines as given, before eliding.
    const QStringList &lines() const { return m_lines; }
    void setLines(QStringList lines);
    void setLeadingIcon(const QIcon &icon, int size);
    void setTrailingIcon(const QIcon &icon);
    // The horizontal padding of the row's style, so the text is elided to the room it really has.
    void setPadding(int left, int right);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void elide();

    QString m_key;
    QStringList m_lines;
    QIcon m_trailing;
    int m_iconSize = 0;
    int m_left = 8;
    int m_right = 8;
    int m_shownLines = 1;
    QString m_cutTip; // the tooltip the row gave itself for a cut title
};

} // namespace orvane
