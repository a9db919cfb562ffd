/*
 * Opens the quick search dialog on a search holder of its own and turns the chosen hit into a
 * navigation. The work after the dialog lies in the callback given to openDialog().
 */
#include "features/search/quick_search.h"

#include "features/search/quick_search_dialog.h"
#include "features/search/search_cubit.h"
#include "features/search/search_hit_path.h"
#include "shared/open_dialog.h"

namespace orvane {

void showQuickSearch(QWidget *context, UtilitiesRepository &repository,
                     std::function<void(const QString &)> go, std::function<void(const QString &)> push)
{
    auto *dialog = new QuickSearchDialog(std::make_shared<SearchCubit>(repository), context);
    openDialog(dialog, context, [dialog, go = std::move(go), push = std::move(push)] {
        // Refers to a member of the dialog, so it is used only within this callback.
        const std::optional<SearchHit> &hit = dialog->chosen();
        if (!hit)
            return;
        const QString path = searchHitPath(*hit);
        // Only the chosen function is tested, so one may be missing while the other still works.
        const auto &navigate = searchHitPushes(*hit) ? push : go;
        if (navigate)
            navigate(path);
    });
}

} // namespace orvane
