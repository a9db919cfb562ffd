/*
 * Shows the selected item as a card of facts and, for a product, its stock movements below. The
 * frame is built once and render fills it from each state: the facts are rebuilt every time an
 * item is shown, the stock breakdown only when its key changes, and the movements table is made
 * once and kept. The buttons act on the item saved by the last render. Retrying a failed load
 * sends a selection to the bloc, and its outcome appears here only when the owner calls render
 * again.
 */
#include "features/items/item_detail.h"

#include "core/keyboard/shortcut_label.h"
#include "data/repositories/items_repository.h"
#include "features/items/item_stock_breakdown.h"
#include "features/items/items_bloc.h"
#include "features/items/movements_model.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/format.h"
#include "shared/info_field.h"
#include "shared/loading_view.h"
#include "shared/paged_data_table.h"
#include "shared/state_switcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr AppText::Role kGreen = AppText::Role::positive;
constexpr AppText::Role kRed = AppText::Role::negative;

QFrame *detailCard(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"detailCard"_s);
    AppSurface::set(frame, AppSurface::Kind::outline);
    return frame;
}

QString taxNote(bool included)
{
    return included ? u" (incl. tax)"_s : u" (excl. tax)"_s;
}

} // namespace

ItemDetail::ItemDetail(ItemsRepository &repository, std::shared_ptr<ItemsBloc> bloc,
                       KeyboardPrefsCubit *prefs, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_repository(&repository)
    , m_bloc(std::move(bloc))
    , m_actions(std::move(actions))
    , m_model(new MovementsModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = detailCard(this);
    m_cardLayout = new QVBoxLayout(m_card);
    auto *header = new QHBoxLayout;
    m_name = new QLabel(m_card);
    AppText::setRole(m_name, AppText::Role::subheading);
    header->addWidget(m_name, 1);
    m_edit = new QToolButton(m_card);
    m_edit->setIcon(AppIcons::named(u"edit"_s));
    m_edit->setToolTip(u"Edit item"_s);
    m_edit->setAccessibleName(u"Edit item"_s);
    m_edit->setAutoRaise(true);
    header->addWidget(m_edit);
    m_adjust = new QPushButton(m_card);
    AppButtons::apply(m_adjust, AppButtons::Style::tonal);
    auto *adjustLabel = new ShortcutLabel(u"ADJUST ITEM"_s, AppCommand::adjustStock, prefs);
    adjustLabel->setSpokenText(u"Adjust item"_s);
    adjustLabel->placeIn(m_adjust, AppIcons::named(u"tune"_s));
    header->addWidget(m_adjust);
    m_cardLayout->addLayout(header);
    // Reads the item at click time, so the one connection made here serves whichever item is
    // shown.
    connect(m_edit, &QToolButton::clicked, this, [this] {
        if (m_item && m_actions.edit)
            m_actions.edit(*m_item);
    });
    connect(m_adjust, &QPushButton::clicked, this, [this] {
        if (m_item && m_actions.adjust)
            m_actions.adjust(*m_item);
    });
    layout->addWidget(m_card);

    m_transactionsCard = detailCard(this);
    auto *tLayout = new QVBoxLayout(m_transactionsCard);
    auto *tHeading = new QLabel(u"TRANSACTIONS"_s, m_transactionsCard);
    AppText::setRole(tHeading, AppText::Role::bold);
    tLayout->addWidget(tHeading);
    m_transactions = new StateSwitcher(m_transactionsCard);
    tLayout->addWidget(m_transactions, 1);
    layout->addWidget(m_transactionsCard, 1);
}

ItemDetail::~ItemDetail() = default;

QStringList ItemDetail::facts() const
{
    QStringList shown;
    if (!m_facts)
        return shown;
    for (const InfoField *field : m_facts->findChildren<InfoField *>()) {
        // The first label inside a field is taken as its caption, so a change to the order of
        // InfoField's children would change this text.
        const QList<QLabel *> labels = field->findChildren<QLabel *>();
        if (!labels.isEmpty())
            shown << labels.first()->text() + u": "_s + field->value();
    }
    return shown;
}

// Must be called after a change of state or settings, as the widget listens to neither. Without a
// selected item it hides and leaves its old contents untouched until an item returns.
void ItemDetail::render(const ItemsState &state, const FirmSettings &settings)
{
    m_item = state.selected();
    setVisible(m_item.has_value());
    if (!m_item)
        return;
    const Item &item = *m_item;
    const bool product = item.type == u"product"_s;
    const bool stock = settings.stockMaintenance;
    m_name->setText(item.name.toUpper());
    // Adjusting needs a product, stock keeping turned on and a handler; the edit button needs only
    // its handler.
    m_adjust->setVisible(product && stock && m_actions.adjust);
    m_edit->setVisible(bool(m_actions.edit));

    // Deleting the old facts also takes them out of the card's layout. The new ones can then go in
    // at index 1, between the header and the breakdown, which is appended last.
    delete m_facts;
    m_facts = new QWidget(m_card);
    auto *grid = new QGridLayout(m_facts);
    grid->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    // Counts only the facts that are added, so skipped ones leave no gap in the three columns: the
    // fifth fact (n = 4) goes to row 1, column 1.
    const auto add = [&](const QString &label, const QString &value,
                         std::optional<AppText::Role> color = std::nullopt) {
        grid->addWidget(new InfoField(label, value, color, m_facts), n / 3, n % 3);
        ++n;
    };
    add(u"Sale Price"_s, money(item.salePrice) + taxNote(item.salePriceIncludesTax), kGreen);
    add(u"Purchase Price"_s, money(item.purchasePrice) + taxNote(item.purchasePriceIncludesTax), kGreen);
    if (product && stock) {
        add(u"Stock Quantity"_s, qty(item.stockQty) + u" "_s + item.unit.value_or(QString()),
            item.lowStock ? kRed : kGreen);
        add(u"Stock Value"_s, money(item.stockValue), kGreen);
    }
    // From here on a fact is added only if the item has a value for it, so the number of rows
    // varies from item to item.
    if (item.gstRate)
        add(u"Tax Rate"_s, u"GST@"_s + numText(item.gstRate) + u"%"_s);
    if (item.categoryName && !item.categoryName->isEmpty())
        add(u"Category"_s, *item.categoryName);
    if (item.itemCode && !item.itemCode->isEmpty())
        add(u"Item Code"_s, *item.itemCode);
    // The same stored code is captioned HSN for goods and SAC for services, as Indian GST names
    // them.
    if (item.hsnCode && !item.hsnCode->isEmpty())
        add(product ? u"HSN"_s : u"SAC"_s, *item.hsnCode);
    if (item.minStock)
        add(u"Min Stock"_s, qty(item.minStock));
    if (item.location && !item.location->isEmpty())
        add(u"Location"_s, *item.location);
    if (item.cessRate)
        add(u"Cess"_s, numText(item.cessRate) + u"%"_s);
    if (item.mrp)
        add(u"MRP"_s, money(item.mrp));
    m_cardLayout->insertWidget(1, m_facts);

    // The breakdown stays while the item and its stock quantity stay.
    const QString key = ItemStockBreakdown::keyFor(item);
    if (key != m_breakdownKey) {
        delete m_breakdown;
        m_breakdownKey = key;
        m_breakdown =
            new ItemStockBreakdown(*m_repository, item, settings.godownsEnabled,
                                   settings.batchTrackingEnabled, settings.serialTrackingEnabled, m_card);
        m_cardLayout->addWidget(m_breakdown);
    }

    // For a service the movement state is not looked at, and the hidden card keeps its last
    // content.
    m_transactionsCard->setVisible(product);
    if (!product)
        return;
    // The retry button holds the bloc weakly, so it does not prolong the bloc's life, and a press
    // after the bloc is gone does nothing.
    std::weak_ptr<ItemsBloc> weak = m_bloc;
    const QString id = item.id;
    switch (state.movementStatus) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        // Render can run several times during one load; the test keeps the same loader instead of
        // building and replacing it each time.
        if (m_transactions->key() != u"loading"_s)
            m_transactions->show(u"loading"_s, new LoadingView);
        break;
    case LoadStatus::failure:
        m_transactions->show(
            u"failure"_s, new ErrorRetry(state.error.value_or(u"Could not load stock history"_s), [weak, id] {
                if (auto bloc = weak.lock())
                    bloc->add(ItemSelected {id});
            }));
        break;
    case LoadStatus::success:
        if (state.movements.isEmpty()) {
            auto *empty = new EmptyState(AppIcons::named(u"swap_horiz"_s), u"No stock movements yet"_s);
            empty->setFixedHeight(260);
            m_transactions->show(u"empty"_s, empty);
            break;
        }
        // The records go in before the table is first built or shown again. One model serves all
        // items, so a new selection changes the records and not the table.
        m_model->setRecords(state.movements);
        // Built at the first success that has movements, with the latest date first, so products
        // without movements cost no table.
        if (!m_table) {
            PagedDataTable::Options options;
            options.searchable = true;
            options.searchHint = u"Search transactions"_s;
            options.sortColumn = MovementsModel::date;
            options.ascending = false;
            m_table = new PagedDataTable(m_model, options, this);
            m_table->setMinimumHeight(260);
            // The kind and the date fit their contents; the other columns share the room left.
            QHeaderView *header = m_table->tableView()->horizontalHeader();
            header->setSectionResizeMode(QHeaderView::Stretch);
            header->setSectionResizeMode(MovementsModel::type, QHeaderView::ResizeToContents);
            header->setSectionResizeMode(MovementsModel::date, QHeaderView::ResizeToContents);
            // A stretched last section would override the resize mode set for that column.
            header->setStretchLastSection(false);
        }
        // The table is used again later, so it goes in through showKept and not show: m_table must
        // stay valid after another page takes its place.
        m_transactions->showKept(u"table"_s, m_table);
        break;
    }
}

} // namespace orvane

#include "moc_item_detail.cpp"
