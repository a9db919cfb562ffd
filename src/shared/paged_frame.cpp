/*
 * Page turns go from the pager straight to the cubit, and the caller updates the returned pager
 * and navigation.
 */
#include "shared/paged_frame.h"

#include "core/keyboard/row_navigation.h"
#include "shared/table_pager.h"
#include "shared/table_view_cubit.h"

#include <QVBoxLayout>

namespace orvane {

PagedFrame finishPagedFrame(QWidget *owner, QWidget *content, QVBoxLayout *layout, TableViewCubit *cubit)
{
    // Both callbacks keep the bare `cubit` pointer, so it must outlive their use.
    auto *pager = new TablePager([cubit](int page) { cubit->goTo(page); },
                                 [cubit](int size) { cubit->pageSize(size); }, content);
    layout->addWidget(pager);

    auto *navigation = new RowNavigation(content, owner);
    // `owner` must not have a layout yet: Qt refuses a second one.
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(navigation);
    return {pager, navigation};
}

} // namespace orvane
