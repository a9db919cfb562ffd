#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class EmptyState;
class PreparedRows;
class TablePager;
class TableViewCubit;

// A card of row controls with an optional search box, an optional "Sort by" choice and paging. The rows
// are the caller's widgets, one per record; the card takes ownership of them.
class RowsCard : public QWidget
{
    Q_OBJECT

public:
    using SortColumns = QList<std::pair<QString, QVariantList>>;
    using EmptyFactory = std::function<QWidget *()>;

    RowsCard(QList<QWidget *> rows, EmptyFactory empty, std::optional<QStringList> searchTexts = std::nullopt,
             std::optional<SortColumns> sortColumns = std::nullopt,
             QString searchHint = QStringLiteral("Search this list"), QWidget *parent = nullptr);
    ~RowsCard() override;

    // New rows (after a reload) keep the search, sort and page.
    void setRows(QList<QWidget *> rows, std::optional<QStringList> searchTexts,
                 std::optional<SortColumns> sortColumns);

    TableViewCubit &viewState() const { return *m_cubit; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *sortBox() const { return m_sortBox; }
    QToolButton *directionButton() const { return m_direction; }
    TablePager *pager() const { return m_pager; }
    QWidget *toolBar() const { return m_toolBar; }
    // The row widgets shown now, top to bottom.
    QList<QWidget *> shownRows() const;
    EmptyState *noMatch() const { return m_noMatch; }
    bool showsEmpty() const;

private:
    void build();
    void render();

    QList<QWidget *> m_rowWidgets;
    EmptyFactory m_empty;
    std::optional<QStringList> m_searchTexts;
    std::optional<SortColumns> m_sortColumns;
    QString m_searchHint;
    std::shared_ptr<PreparedRows> m_rows;
    std::shared_ptr<TableViewCubit> m_cubit;

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_toolBar = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_sortBox = nullptr;
    QToolButton *m_direction = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QList<QWidget *> m_wrapped; // each row in its entrance wrapper, by row position
    QList<QWidget *> m_dividers;
    EmptyState *m_noMatch = nullptr;
    TablePager *m_pager = nullptr;
};

} // namespace orvane
