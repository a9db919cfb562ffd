#pragma once

#include "data/models/utilities.h"
#include "features/search/search_cubit.h"
#include "shared/bound_holder.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace orvane {

class InlineSpinner;

// The quick-search box at the top centre of the window: type, walk down into the hits with the arrow
// keys, Enter opens the first hit (from the box) or the focused one, Escape closes. Accepted once a hit
// was chosen.
class QuickSearchDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 640;
    static constexpr int maxHeight = 520;

    explicit QuickSearchDialog(std::shared_ptr<SearchCubit> cubit, QWidget *parent = nullptr);

    const std::optional<SearchHit> &chosen() const { return m_chosen; }
    QLineEdit *box() const { return m_box; }
    QListWidget *list() const { return m_list; }
    // The text shown in place of the list (hint, nothing found or error); empty while the list shows.
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render(const SearchState &s);
    void choose(int row);

    BoundHolder<SearchCubit> m_cubit;
    QLineEdit *m_box;
    InlineSpinner *m_spinner;
    QStackedWidget *m_body;
    QLabel *m_message;
    QListWidget *m_list;
    QList<SearchHit> m_shown;
    std::optional<SearchHit> m_chosen;
};

} // namespace orvane
