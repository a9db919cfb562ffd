/*
 * Shows the catalog's categories as rows beside the items of the chosen one, rebuilding the whole
 * body on every change. The catalog, the loaded items and the selection all lead to the same
 * render, which reads their current state. A click travels through the selection and back into
 * render, so nothing paints a choice directly. Edits and deletions go to the repository, and the
 * rows follow once a holder reports new state.
 */
#include "features/items/category_tab.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"
#include "features/items/catalog_cubit.h"
#include "features/items/catalog_dialogs.h"
#include "features/items/item_form_dialog.h"
#include "features/items/row_more_menu.h"
#include "shared/app_icons.h"
#include "shared/click_row.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/format.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/notices.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"tabCard"_s);
    AppSurface::set(frame, AppSurface::Kind::outline);
    return frame;
}

} // namespace

// The services are moved into the member, so the items holder must be built from m_services and
// not from the emptied parameter; this works because m_services is declared first in the class.
CategoryTab::CategoryTab(ItemsServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_items(std::make_shared<ItemsBloc>(*m_services.items, *m_services.bus, u"all"_s))
    , m_selection(std::make_shared<CategorySelection>(std::nullopt))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(u"categoryTab"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_items.bind(this, &CategoryTab::render);
    m_selection.bind(this, &CategoryTab::render);
    if (m_services.catalog)
        connect(m_services.catalog.get(), &HolderBase::changed, this, &CategoryTab::render);
    // Gives the tab a body at once. The items are asked for only after the holders are bound, so
    // the states that load brings reach render.
    render();
    m_items->add(ItemsRequested {});
}

CategoryTab::~CategoryTab() = default;

// Falls back to the first category without writing it to the selection. If "c2" was chosen and is
// then deleted, no id matches and the first category is returned while the selection still holds
// "c2", so callers must read the choice here and not from the selection.
std::optional<Category> CategoryTab::chosen() const
{
    const QList<Category> &categories = m_services.catalog->state().categories;
    if (categories.isEmpty())
        return std::nullopt;
    for (const Category &c : categories) {
        if (m_selection->state() == c.id)
            return c;
    }
    return categories.first();
}

QString CategoryTab::itemsHeading() const
{
    return m_heading;
}

// Painting is left to render, which the selection's change triggers. The items holder covers every
// category, so a new choice needs no request.
void CategoryTab::choose(const QString &id)
{
    m_selection->set(id);
}

// The confirmation may be answered after the row, its category or the tab itself is gone, so the
// callback keeps a copy of the id and a guarded pointer to the tab.
void CategoryTab::deleteCategory(const Category &category)
{
    ItemsRepository *repo = m_services.items;
    const QString id = category.id;
    QPointer<CategoryTab> self(this);
    confirmDelete(this, u"Delete \""_s + category.name + u"\"? Its items will become uncategorised."_s,
                  u"Delete category"_s, [repo, id, self] {
                      if (!self)
                          return;
                      // A failure is shown as a notice. On success nothing is removed here, since
                      // the rows come from the catalog's state.
                      QCoro::connect(attempt(repo->deleteCategory(id)), self.data(),
                                     [self](const ApiResult<void> &done) {
                                         if (self && !done)
                                             showError(self, done.message());
                                     });
                  });
}

void CategoryTab::render()
{
    const CatalogState &catalog = m_services.catalog->state();
    // The focused widget may be inside the body about to be deleted, so its object name must be
    // taken before the delete.
    QWidget *focused = focusWidget();
    const QString focusedName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    // Deleted at once so that the old body has left the layout before the new one is added. A
    // child of the body must therefore not bring about a render from inside its own click handler.
    delete m_body;
    m_body = nullptr;
    m_heading.clear();
    if (catalog.status == LoadStatus::initial) {
        m_body = new LoadingView;
        m_layout->addWidget(m_body);
        return;
    }
    if (catalog.categories.isEmpty()) {
        std::optional<EmptyState::Action> first;
        if (!m_services.salesman) { // the service adds categories for the other roles only
            first = EmptyState::Action {u"Add Category"_s, [this] {
                                            showCategoryDialog(this, *m_services.items, std::nullopt);
                                        }};
        }
        m_body = new EmptyState(AppIcons::named(u"category"_s), u"No categories yet"_s,
                                u"Group your items into categories to find them faster."_s, std::move(first));
        m_layout->addWidget(m_body);
        return;
    }
    const bool wide = isWide(this);
    m_body = new QWidget;
    auto *outer = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_body);
    outer->setContentsMargins(0, 0, 0, 0);
    // Set from here on, because an empty list has returned above; the heading below reads it
    // without a check on that ground.
    const std::optional<Category> current = chosen();

    // The categories.
    QFrame *left = card(m_body);
    if (wide)
        left->setFixedWidth(320);
    auto *leftLayout = new QVBoxLayout(left);
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add Category"_s, left);
    add->setObjectName(u"addCategory"_s);
    add->setVisible(!m_services.salesman);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this,
            [this] { showCategoryDialog(this, *m_services.items, std::nullopt); });
    leftLayout->addWidget(add, 0, Qt::AlignLeft);
    for (const Category &c : catalog.categories) {
        const QString id = c.id;
        // Chosen after the click is over: the rows are built again for the new choice.
        auto *row = new ClickRow(
            [this, id] {
                QMetaObject::invokeMethod(
                    this, [this, id] { choose(id); }, Qt::QueuedConnection);
            },
            left);
        row->setObjectName(u"category:"_s + id);
        row->setAccessibleName(c.name);
        if (current && current->id == id)
            AppSurface::set(row, AppSurface::Kind::chosenItemRow);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 6, 4, 6);
        rowLayout->addWidget(new QLabel(c.name, row), 1);
        // Twelve digits keep a large count in full: 1234567 stays as it is, where the default six
        // would give 1.23457e+06.
        rowLayout->addWidget(new QLabel(QString::number(c.itemCount, 'g', 12), row));
        // A salesman may not change or delete categories (the service refuses him): no menu for him.
        if (!m_services.salesman) {
            QMenu *menu = addRowMoreMenu(rowLayout, row);
            // The catalog may replace its list before the menu is used, so the actions hold a
            // category of their own.
            const Category copy = c;
            menu->addAction(u"Edit"_s, this,
                            [this, copy] { showCategoryDialog(this, *m_services.items, copy); });
            menu->addAction(u"Delete"_s, this, [this, copy] { deleteCategory(copy); });
        }
        leftLayout->addWidget(row);
    }
    leftLayout->addStretch();
    // When wide, the left card keeps its 320 pixels and the items take the rest; when narrow, the
    // stacked cards have equal stretch.
    outer->addWidget(left, wide ? 0 : 1);

    // The items of the chosen category.
    QFrame *right = card(m_body);
    auto *rightLayout = new QVBoxLayout(right);
    QList<Item> inCategory;
    for (const Item &item : m_items->state().items) {
        if (current && item.categoryId == current->id)
            inCategory << item;
    }
    // Counts the items loaded here, while the number in the row comes from the catalog, so the two
    // can differ until both loads are in.
    m_heading = current->name + u" · "_s + QString::number(inCategory.size()) + u" items"_s;
    auto *heading = new QLabel(m_heading, right);
    heading->setObjectName(u"categoryHeading"_s);
    AppText::setRole(heading, AppText::Role::bold);
    rightLayout->addWidget(heading);
    if (inCategory.isEmpty()) {
        rightLayout->addWidget(
            new EmptyState(AppIcons::named(u"inventory_2"_s), u"No items in this category"_s), 1);
    } else {
        for (const Item &item : inCategory) {
            // The row outlives the local list, so the click keeps a copy of the item.
            const Item copy = item;
            auto *row = new ClickRow([this, copy] { showItemForm(this, m_services, copy); }, right);
            row->setAccessibleName(item.name);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(8, 6, 8, 6);
            auto *names = new QVBoxLayout;
            names->addWidget(new QLabel(item.name, row));
            auto *kind = new QLabel(item.type == u"product"_s ? u"Product"_s : u"Service"_s, row);
            AppText::setRoles(kind, {AppText::Role::muted, AppText::Role::caption});
            names->addWidget(kind);
            rowLayout->addLayout(names, 1);
            rowLayout->addWidget(new QLabel(item.type == u"product"_s
                                                ? qty(item.stockQty) + u" "_s + item.unit.value_or(QString())
                                                : money(item.salePrice),
                                            row));
            rightLayout->addWidget(row);
        }
        rightLayout->addStretch();
    }
    outer->addWidget(right, 1);
    m_layout->addWidget(m_body);
    // With the focus on "category:c1", the new row of that name gets it; if that category was
    // deleted, nothing is found and no focus is set.
    if (!focusedName.isEmpty()) {
        if (auto *again = m_body->findChild<QWidget *>(focusedName))
            again->setFocus();
    }
}

} // namespace orvane

#include "moc_category_tab.cpp"
