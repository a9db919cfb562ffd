#pragma once

#include "core/state/cubit.h"
#include "shared/table_view_state.h"

namespace orvane {

// The view state of one table, list pane or rows card; created by the control that owns it.
class TableViewCubit : public Cubit<TableViewState>
{

public:
    explicit TableViewCubit(std::optional<int> sortColumn = std::nullopt, bool ascending = true,
                            QObject *parent = nullptr);

    void search(const QString &text);
    // The current sort column flips its direction; another column sorts ascending by it.
    void sort(int column);
    void sortBy(int column);
    void flipDirection();
    void goTo(int page);
    void pageSize(int size);
};

} // namespace orvane
