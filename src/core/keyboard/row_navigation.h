#pragma once

#include "core/keyboard/keyboard_scope.h"

#include <functional>

class QAbstractItemView;
class QKeyEvent;

namespace orvane {

// Long jumps in a list or table: Home and End to the first and last row shown, Page Down and Page Up to
// the next and previous page (then its first row), and `firstRecord` / `lastRecord` to the first row of the
// first page and the last row of the last page. Neighbouring rows are the item view's own arrow keys.
// It is the keyboard scope "List". Rows are the item view's model rows, or, for a list of row widgets,
// one focusable point per visual row.
class RowNavigation : public KeyboardScope
{
    Q_OBJECT

public:
    using PageAction = std::function<void()>;

    explicit RowNavigation(QWidget *child = nullptr, QWidget *parent = nullptr);

    // A missing action means there is no such page to turn to.
    void setOnNextPage(PageAction action) { m_onNextPage = std::move(action); }
    void setOnPreviousPage(PageAction action) { m_onPreviousPage = std::move(action); }
    void setOnFirstPage(PageAction action) { m_onFirstPage = std::move(action); }
    void setOnLastPage(PageAction action) { m_onLastPage = std::move(action); }

    // True when the key was handled; `focus` is the focused widget.
    bool handleKey(QKeyEvent *event, QWidget *focus);

    void turn(const PageAction &pageAction, bool first);
    // What `firstRecord` (`first`) or `lastRecord` does: to the first row of the first page, or the last
    // row of the last page.
    void jump(bool first);
    void goTo(bool first);
    // One focus point per visual row (the left-most), top to bottom.
    QList<QWidget *> rows() const;
    // True when the list shows at least one row.
    bool hasRows() const;
    // For a list that keeps only one of its rows in Tab order: gives the rows' focus points, top to bottom,
    // in place of those found through Tab order.
    void setRowPoints(std::function<QList<QWidget *>()> points) { m_rowPoints = std::move(points); }

    // A jump asked for under `root` (a page) while its lists show no rows and one of them is still loading:
    // `waitsForRows` tells whether that is so now; `holdJump` keeps the jump until a list under `root`
    // shows its rows and makes it there (the one holding the focus first). A later hold replaces it; it is
    // dropped when the lists have loaded without rows or `root` goes.
    static bool waitsForRows(QWidget *root);
    static void holdJump(QWidget *root, bool first);

private:
    QAbstractItemView *itemView() const;
    void focusRow(bool first);

    PageAction m_onNextPage;
    PageAction m_onPreviousPage;
    PageAction m_onFirstPage;
    PageAction m_onLastPage;
    std::function<QList<QWidget *>()> m_rowPoints;
};

} // namespace orvane
