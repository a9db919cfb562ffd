#pragma once

#include "shared/refresh_scope.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QListWidget;
class QLabel;
class QScrollArea;
class QToolButton;

namespace orvane {

class PreparedRows;
class RowNavigation;
class TablePager;
class TableViewCubit;

// The master list beside a detail view: a heading bar whose headings sort, the records of one page (made by
// the item builder), and a compact pager when there are more records than fit one page. The screen filters
// the records itself.
class PagedListPane : public QWidget
{
    Q_OBJECT

public:
    using ItemBuilder = std::function<QWidget *(int index)>;

    // `sortValues` holds, per record, one sort value per heading.
    PagedListPane(QStringList headings, QList<QVariantList> sortValues, ItemBuilder itemBuilder,
                  QString emptyText, std::optional<RefreshScope::Action> onRefresh = std::nullopt,
                  int pageSize = 25, QWidget *parent = nullptr);
    ~PagedListPane() override;

    // Records of any type: the sort keys give each record's value per heading.
    template<typename T>
    static PagedListPane *
    create(const QList<T> &items, QStringList headings, QList<std::function<QVariant(const T &)>> sortKeys,
           std::function<QWidget *(const T &)> itemBuilder, QString emptyText,
           std::optional<RefreshScope::Action> onRefresh = std::nullopt, QWidget *parent = nullptr)
    {
        QList<QVariantList> values;
        values.reserve(items.size());
        for (const T &item : items) {
            QVariantList row;
            for (const auto &key : sortKeys)
                row << (key ? key(item) : QVariant());
            values << row;
        }
        return new PagedListPane(
            std::move(headings), std::move(values),
            [items, itemBuilder](int i) { return itemBuilder(items.at(i)); }, std::move(emptyText),
            std::move(onRefresh), 25, parent);
    }

    TableViewCubit &viewState() const { return *m_cubit; }
    // Indexes of the records on the page shown, top to bottom.
    const QList<int> &shownIndexes() const { return m_shown; }
    TablePager *pager() const { return m_pager; }
    QToolButton *heading(int index) const;
    // Puts the pane's controls (headings, rows, pager) right after `previous` in Tab order: a pane made
    // after the detail beside it would otherwise come after the detail.
    void chainAfter(QWidget *previous);
    // Gives the focus to the first row shown; false when there is none.
    bool focusFirstRow();
    // Gives the focus to the current row (see `setCurrentRecord`), else the first; false when there is none.
    bool focusCurrentRow();
    // Makes the row of the record at `index` (in the order given) the one Tab and `focusCurrentRow` go to,
    // once it is shown: the screen names its chosen record here.
    void setCurrentRecord(int index);
    // Called with the record's index (in the order given) when the focus comes to its row from another
    // record's (the arrows, Home and End, the page keys, the first and last record): a list whose choice
    // follows the keys chooses that record here.
    void setOnWalk(std::function<void(int index)> onWalk) { m_onWalk = std::move(onWalk); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    // The row at `position` on the page becomes the Tab stop of the list.
    void setTabRow(int position);
    bool focusRowAt(int position);
    int rowPositionOf(const QWidget *widget) const;
    QList<QWidget *> rowPoints() const;

    QStringList m_headings;
    std::shared_ptr<PreparedRows> m_rows;
    ItemBuilder m_builder;
    QString m_emptyText;
    std::shared_ptr<TableViewCubit> m_cubit;
    QList<QToolButton *> m_headingButtons;
    QWidget *m_body;
    QWidget *m_list;
    QLabel *m_empty;
    TablePager *m_pager;
    RowNavigation *m_navigation;
    QList<int> m_shown;
    QList<QWidget *> m_rowWidgets; // parallel to m_shown
    QScrollArea *m_scroll = nullptr;
    int m_tabRow = -1;
    std::optional<int> m_currentRecord;
    std::function<void(int)> m_onWalk;
};

} // namespace orvane
