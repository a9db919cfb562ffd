#pragma once

#include "features/items/items_bloc.h"
#include "features/items/items_services.h"
#include "shared/bound_holder.h"
#include "shared/value_cubit.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orvane {

// The id of the category chosen on the CATEGORY tab; none until a row is clicked.
using CategorySelection = ValueCubit<std::optional<QString>>;

// The CATEGORY tab: the catalog's categories beside the items of the chosen one (the first when none is
// chosen or the chosen one is gone). Owns an "all" items holder and the selection.
class CategoryTab : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryTab(ItemsServices services, QWidget *parent = nullptr);
    ~CategoryTab() override;

    ItemsBloc &items() const { return *m_items; }
    CategorySelection &selection() const { return *m_selection; }
    // The category shown as chosen, if any.
    std::optional<Category> chosen() const;
    // The heading of the items card ("Grocery · 2 items"), empty when not shown.
    QString itemsHeading() const;
    void choose(const QString &id);
    void deleteCategory(const Category &category);

private:
    void render();

    ItemsServices m_services;
    BoundHolder<ItemsBloc> m_items;
    BoundHolder<CategorySelection> m_selection;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QString m_heading;
};

} // namespace orvane
