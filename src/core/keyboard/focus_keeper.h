#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QAbstractItemView;
class QWidget;

namespace orvane {

// Keeps the keyboard focus where the user works when the widget that has it is rebuilt.
//
// A list redrawn after the service answered deletes its rows and makes them again. Hiding the focused row
// makes the toolkit hand the focus to the next stop of the window's chain, which is often chrome outside
// the page (the sidebar, the app bar), and deleting it leaves the window without a focus at all; the next
// keys then act on the wrong thing. This filter sees the focused widget (also the one of a window under a
// modal dialog) being hidden, or deleted while shown, and parks the focus on the nearest part that stays, so
// it never leaves the page. Once the rebuilt widgets are shown it gives the focus to the new widget standing
// for the lost one: the same record's row (a row key of a table, an object name carrying a record id) or the
// same control, else the first stop of the nearest list around (a widget marked with `markHome`), else the
// first stop of the nearest part that holds one, inside the page. When the focus was moved by the user or by
// the screen meanwhile, it stays where they put it.
class FocusKeeper : public QObject
{
public:
    explicit FocusKeeper(QObject *parent = nullptr);
    ~FocusKeeper() override;

    void install();
    void uninstall();

    // Where a lost focus best lands when its own widget does not come back: a list or a table.
    static void markHome(QWidget *widget);
    // The bound the focus is kept within (a page); the keeper looks no further out.
    static void markBound(QWidget *widget);
    // A part that shows one record (a detail card): a focus lost in it comes back only to the same record's.
    static void markRecord(QWidget *widget, const QString &id);
    // The item role whose value on column 0 names the record of a row of `view` across reloads.
    static void setRowKeyRole(QAbstractItemView *view, int role);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Step
    {
        QByteArray type;
        QString name;
        QString label;
        bool operator==(const Step &) const = default;
    };
    struct Lost
    {
        QPointer<QWidget> anchor; // the nearest part that stayed, where the focus is parked
        QPointer<QWidget> parked;
        QList<Step> path; // the lost widget first, then its parents up to the anchor
        QStringList records; // of the parts it was in (`markRecord`): a like widget of another record is none
        int ordinal = 0; // among the widgets of the anchor that look the same
        QVariant rowKey; // the record of the table row it was a cell of
        int column = -1;
        bool fellBack = false;
    };

    void onHide(QWidget *hidden);
    void scheduleRestore();
    void restore();
    QWidget *match() const;
    QWidget *fallback() const;
    void moveFocus(QWidget *to);

    std::optional<Lost> m_lost;
    bool m_installed = false;
    bool m_moving = false;
    bool m_queued = false;
};

} // namespace orvane
