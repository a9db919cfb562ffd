/*
 * Declares a widget built around a shared bulk-update cubit, with one private step that draws a
 * given state. The model, table, search box and buttons start as null pointers, so the accessors
 * return null until those widgets have been assigned.
 */
#pragma once

#include "features/utilities/bulk_update_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvane {

class BulkItemsModel;
class StateSwitcher;

// "/bulk-update-items": every item's prices, tax rate and minimum stock in one grid, saved in one request.
class BulkUpdateItemsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit BulkUpdateItemsScreen(std::shared_ptr<BulkUpdateCubit> cubit, QWidget *parent = nullptr);
    ~BulkUpdateItemsScreen() override;

    BulkUpdateCubit &holder() const { return *m_cubit; }
    QTableView *table() const { return m_table; }
    QPushButton *saveButton() const { return m_save; }

private:
    QWidget *makeContent();
    void render(const BulkUpdateState &state);

    BoundHolder<BulkUpdateCubit> m_cubit;
    StateSwitcher *m_switcher;
    QWidget *m_content = nullptr;
    // Starts at initial while a default BulkUpdateState starts at loading, so comparing the two
    // already finds a change.
    LoadStatus m_lastLoad = LoadStatus::initial;
    SubmitStatus m_lastStatus = SubmitStatus::idle;
    BulkItemsModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_empty = nullptr;
};

} // namespace orvane
