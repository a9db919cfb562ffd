#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class EmptyState;
class PreparedRows;
class TablePager;
class TableViewCubit;

// A card of row controls with an optional search box, an optional "Sort by" choice and paging. The card is
// built once; new rows (after a reload) keep the search, sort, page and focus. Rows given with keys keep
// their controls: a row whose key was shown before hands its control back to be brought up to date.
class RowsCard : public QWidget
{
    Q_OBJECT

public:
    using SortColumns = QList<std::pair<QString, QVariantList>>;
    using EmptyFactory = std::function<QWidget *()>;
    // Makes the control of row `index`, or brings `existing` (the control its key had, or null) up to date
    // and returns it. A control it does not return is deleted.
    using RowControl = std::function<QWidget *(int index, QWidget *existing)>;

    RowsCard(QList<QWidget *> rows, EmptyFactory empty, std::optional<QStringList> searchTexts = std::nullopt,
             std::optional<SortColumns> sortColumns = std::nullopt,
             QString searchHint = QStringLiteral("Search this list"), QWidget *parent = nullptr);
    ~RowsCard() override;

    // New row controls; the card takes ownership and deletes the ones it had.
    void setRows(QList<QWidget *> rows, std::optional<QStringList> searchTexts,
                 std::optional<SortColumns> sortColumns);
    // New rows by key (one per row, unique): controls of keys seen before are kept.
    void setRows(const QStringList &keys, const RowControl &control, std::optional<QStringList> searchTexts,
                 std::optional<SortColumns> sortColumns);
    // The same for long lists: a row's control is made only when its page is first shown (controls made
    // before are still brought up to date at once). The card keeps `control` until the next rows, so it must
    // own what it reads.
    void setRowsOnDemand(const QStringList &keys, const RowControl &control,
                         std::optional<QStringList> searchTexts, std::optional<SortColumns> sortColumns);

    TableViewCubit &viewState() const { return *m_cubit; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *sortBox() const { return m_sortBox; }
    QToolButton *directionButton() const { return m_direction; }
    TablePager *pager() const { return m_pager; }
    // The tool bar, or null while it is not shown.
    QWidget *toolBar() const;
    // The row widgets shown now, top to bottom.
    QList<QWidget *> shownRows() const;
    // The no-match view, or null while it is not shown.
    EmptyState *noMatch() const;
    bool showsEmpty() const;

private:
    struct Row
    {
        QString key;
        int index = 0; // in the rows last given
        QWidget *control = nullptr;
        QWidget *wrapper = nullptr;
        QWidget *divider = nullptr;
    };

    void build();
    void apply(const QStringList &keys, const RowControl &control, std::optional<QStringList> searchTexts,
               std::optional<SortColumns> sortColumns, bool onDemand = false);
    void make(Row &row, const RowControl &control);
    void render();
    void drop(const Row &row);

    EmptyFactory m_empty;
    std::optional<QStringList> m_searchTexts;
    QStringList m_sortNames;
    QString m_searchHint;
    std::shared_ptr<PreparedRows> m_rows;
    std::shared_ptr<TableViewCubit> m_cubit;
    QList<Row> m_entries;
    RowControl m_onDemand; // makes the controls not made yet; empty when every row was made at once

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_toolBar = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_sortLabel = nullptr;
    QComboBox *m_sortBox = nullptr;
    QToolButton *m_direction = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    EmptyState *m_noMatch = nullptr;
    TablePager *m_pager = nullptr;
};

} // namespace orvane
