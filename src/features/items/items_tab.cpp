/*
 * Draws one tab of items as a searchable, paged list with the selected item's detail, and offers
 * adding, editing, deleting, stock adjustment and export. User actions go to the ItemsBloc as
 * events; its new state, or a change of the firm, comes back through render(), which picks the
 * loading, failure, empty or content view. The content is built on the first non-empty list and
 * kept, and renderList() replaces the list pane when the load, the search or the stock setting has
 * changed. The detail sits in one scroll area that placeDetail() moves between the wide and the
 * narrow layout.
 */
#include "features/items/items_tab.h"

#include "core/api_result.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/shortcut_label.h"
#include "data/repositories/items_repository.h"
#include "features/items/adjust_stock_dialog.h"
#include "features/items/item_detail.h"
#include "features/items/item_form_dialog.h"
#include "features/items/row_more_menu.h"
#include "session/firm_cubit.h"
#include "shared/app_icons.h"
#include "shared/click_row.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/elided_label.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/paged_list_pane.h"
#include "shared/state_switcher.h"
#include "shared/table_export.h"
#include "shared/table_view_cubit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A missing text becomes an invalid QVariant, which keeps it distinct from an empty string in the
// exported rows.
QVariant orNone(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Likewise for numbers: a missing rate stays distinct from a rate of 0.
QVariant orNone(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

void highlight(QWidget *row, bool on)
{
    AppSurface::set(row, on ? AppSurface::Kind::chosenItemRow : AppSurface::Kind::none);
}

// A task that is finished as soon as it runs, for callers that must return one when there is no
// work left.
QCoro::Task<> nothingToDo()
{
    co_return;
}

} // namespace

// The id is copied because the answer and the reply come after this call has returned, when `item`
// may be gone. The repository is kept by address, so it must outlive the question. The list is not
// touched here; it follows when the bloc loads again.
void deleteItem(QWidget *context, ItemsRepository &repository, const Item &item)
{
    ItemsRepository *repo = &repository;
    const QString id = item.id;
    QPointer<QWidget> page(context);
    confirmDelete(context, u"Do you really want to delete \""_s + item.name + u"\"?"_s, u"Delete item"_s,
                  [repo, id, page] {
                      // The page may have closed while the question stood; then nothing is
                      // deleted.
                      if (!page)
                          return;
                      QCoro::connect(attempt(repo->del(id)), page.data(),
                                     [page](const ApiResult<void> &done) {
                                         // The page can also go between the request and its reply,
                                         // and the notices need a living widget.
                                         if (!page)
                                             return;
                                         if (done)
                                             showSuccess(page, u"Item deleted"_s);
                                         else
                                             showError(page, done.message());
                                     });
                  });
}

ItemsTab::ItemsTab(ItemsServices services, const QString &type, std::optional<QString> openId,
                   QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_type(type)
    , m_bloc(std::make_shared<ItemsBloc>(*m_services.items, *m_services.bus, type, std::move(openId)))
    , m_switcher(new StateSwitcher(this))
{
    // The bloc above is made from m_services, not from `services`, which has been moved from by
    // then; this holds because m_services is declared before m_bloc. Its `items` and `bus` are
    // dereferenced there and must not be null.
    setObjectName(type == u"product"_s ? u"productsTab"_s : u"servicesTab"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab's keys answer in every state of the list: a new item also while it loads and when it is empty.
    // A salesman may not add items: the keys that would are not his.
    KeyboardScope::Handlers handlers {
        {AppCommand::refresh,
         [this] {
             m_bloc->add(ItemsRequested {});
         }},
    };
    if (!m_services.salesman) {
        handlers.insert(AppCommand::newRecord, [this] { addItem(); });
        handlers.insert(AppCommand::addRow, [this] { addItem(); });
    }
    // The scope must exist before the first render(), which sets handlers on it without a check.
    m_scope = new KeyboardScope(type == u"product"_s ? u"Items"_s : u"Services"_s, handlers, m_switcher);
    layout->addWidget(m_scope);
    m_bloc.bind(this, &ItemsTab::render);
    // The firm's settings decide whether rows show stock or price and whether stock can be
    // adjusted, so a change there redraws the tab too.
    if (m_services.firm)
        connect(m_services.firm.get(), &HolderBase::changed, this, &ItemsTab::render);
    // Draws the starting state first, so that the tab has a view before the load has answered.
    render();
    m_bloc->add(ItemsRequested {});
}

ItemsTab::~ItemsTab() = default;

bool ItemsTab::wide() const
{
    return isWide(this);
}

bool ItemsTab::showsDetailPage() const
{
    return m_narrow && m_narrow->currentWidget() == m_detailPage;
}

// Called by render() once, when there are first items to show. Until then the search box, the
// list, the detail and the stacked pages are null, which is why placeDetail(), resizeEvent() and
// eventFilter() test for them.
QWidget *ItemsTab::buildContent()
{
    m_content = new QWidget;
    auto *outer = new QHBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);

    m_listColumn = new QWidget;
    auto *column = new QVBoxLayout(m_listColumn);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(m_listColumn);
    m_search->setPlaceholderText(u"Search"_s);
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(u"Search items"_s);
    m_search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_bloc->add(ItemsSearchChanged {text}); });
    // Lets eventFilter() see the Down key before the line edit does.
    m_search->installEventFilter(this);
    top->addWidget(m_search, 1);
    std::shared_ptr<FirmCubit> firm = m_services.firm;
    // The rows are collected when the export runs, not now, so they follow the search in force at
    // that moment.
    auto *exportMenu =
        new ExportMenu([this] { return exportRows(); }, *m_services.dialogs, firmNameReader(firm));
    top->addWidget(exportMenu);
    m_add = new QPushButton(m_listColumn);
    AppButtons::apply(m_add, AppButtons::Style::filled);
    // The key of a new record shows beside "Add" from Keyboard First on. The plus is drawn in the text's
    // white: in the accent colour it would not show on the filled button.
    auto *addLabel =
        new ShortcutLabel(u"Add"_s, AppCommand::newRecord, m_services.keyboard.get(), true, false);
    // The visible text is "Add" on both tabs; the spoken one says what is added.
    addLabel->setSpokenText(m_type == u"product"_s ? u"Add item"_s : u"Add service"_s);
    addLabel->placeIn(m_add, AppIcons::named(u"add"_s, Qt::white));
    for (QLabel *text : addLabel->findChildren<QLabel *>())
        AppText::setRoles(text, {AppText::Role::inverse, AppText::Role::strong});
    connect(m_add, &QPushButton::clicked, this, &ItemsTab::addItem);
    top->addWidget(m_add);
    // The service adds items for the other roles only: a salesman is not offered it.
    m_add->setVisible(!m_services.salesman);
    column->addLayout(top);
    m_listHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(m_listHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // A salesman may not change or delete items (the service refuses him): neither is offered to him.
    KeyboardScope::Handlers listKeys;
    // This key belongs to the list's own scope and is there with or without a selection;
    // deleteSelected() does nothing when none is found.
    if (!m_services.salesman)
        listKeys.insert(AppCommand::removeRow, [this] { deleteSelected(); });
    column->addWidget(new KeyboardScope(u"Item list"_s, listKeys, m_listHolder), 1);

    // A salesman gets two empty functions in place of the edit and adjust callbacks. The
    // std::function type is spelled out on one side because a lambda alone gives the conditional
    // no common type.
    m_detail = new ItemDetail(*m_services.items, m_bloc.shared(), m_services.keyboard.get(),
                              {m_services.salesman ? std::function<void(const Item &)>()
                                                   : [this](const Item &item) {
                                                         showItemForm(this, m_services, item);
                                                     },
                               m_services.salesman ? std::function<void(const Item &)>()
                                                   : [this](const Item &item) {
                                                         showAdjustStockDialog(this, *m_services.items, item);
                                                     }});
    auto *detailScroll = new QScrollArea;
    detailScroll->setWidgetResizable(true);
    detailScroll->setFrameShape(QFrame::NoFrame);
    // setWidget() puts the detail inside the scroll area's viewport; placeDetail() counts on that
    // nesting to find the scroll area again.
    detailScroll->setWidget(m_detail);

    // Wide: list and detail side by side. Narrow: the list, and the detail as a page in front of it.
    m_narrow = new QStackedWidget;
    m_wideBox = new QWidget;
    auto *wideLayout = new QHBoxLayout(m_wideBox);
    wideLayout->setContentsMargins(0, 0, 0, 0);
    m_detailPage = new QWidget;
    auto *detailLayout = new QVBoxLayout(m_detailPage);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    auto *back = new QPushButton(AppIcons::named(u"arrow_back"_s), u"Back"_s, m_detailPage);
    AppButtons::apply(back, AppButtons::Style::text);
    // Page 0 is m_wideBox, which holds the list in both layouts. Going back leaves the selection
    // as it is.
    connect(back, &QPushButton::clicked, this, [this] { m_narrow->setCurrentIndex(0); });
    auto *backRow = new QHBoxLayout;
    backRow->addWidget(back);
    // The page's title: the item shown, or the one opened while the list does not hold it.
    m_detailTitle = new QLabel(m_detailPage);
    AppText::setRole(m_detailTitle, AppText::Role::subheading);
    backRow->addWidget(m_detailTitle, 1);
    detailLayout->addLayout(backRow);
    // The order matters: placeDetail(), render() and the Back button return to the list by index
    // 0.
    m_narrow->addWidget(m_wideBox);
    m_narrow->addWidget(m_detailPage);
    wideLayout->addWidget(m_listColumn);
    wideLayout->addWidget(detailScroll, 1);
    outer->addWidget(m_narrow);

    // Sets the layout for the present width at once, since resizeEvent() acts when the width class
    // changes and may not be called again after this.
    placeDetail();
    return m_content;
}

// Moves the one detail scroll area to where the window's width wants it, so that both layouts
// share the same ItemDetail. Does nothing before the content is built, and can be called
// repeatedly.
void ItemsTab::placeDetail()
{
    if (!m_narrow)
        return;
    // The detail's parent is the viewport, and the viewport's parent is the scroll area.
    auto *detailScroll = m_detail->parentWidget() ? m_detail->parentWidget()->parentWidget() : nullptr;
    auto *scroll = qobject_cast<QScrollArea *>(detailScroll);
    if (!scroll)
        return;
    if (wide()) {
        // The fixed width also serves as the mark of the wide layout: resizeEvent() compares the
        // maximum width with 320, so the two numbers must stay equal.
        m_listColumn->setFixedWidth(320);
        if (scroll->parentWidget() != m_wideBox) {
            // Adding it to this layout also takes it from the detail page. The stretch is lost on
            // the way and is set again, so that the detail takes the room beside the list.
            m_wideBox->layout()->addWidget(scroll);
            static_cast<QHBoxLayout *>(m_wideBox->layout())->setStretchFactor(scroll, 1);
        }
        // A detail page left open on the narrow window would otherwise cover the list and stand
        // there without its detail.
        m_narrow->setCurrentIndex(0);
    } else {
        // Undoes both limits of setFixedWidth(), so that the list fills the narrow window. The
        // list stays in front; open() is what brings up the detail page.
        m_listColumn->setMinimumWidth(0);
        m_listColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        if (scroll->parentWidget() != m_detailPage)
            m_detailPage->layout()->addWidget(scroll);
    }
}

void ItemsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Shrinking a wide window finds a maximum of 320 while wide() is false, so the layout changes.
    // On the next narrow resize the maximum is QWIDGETSIZE_MAX, both sides agree and nothing is
    // moved.
    const bool wasWide = m_listColumn && m_listColumn->maximumWidth() == 320;
    if (m_listColumn && wasWide != wide()) {
        placeDetail();
        render();
    }
}

// Runs for each change of the bloc's state or of the firm. The key handlers are set before the
// early returns, so that they match the selection also while a loading, failure or empty view is
// shown.
void ItemsTab::render()
{
    const ItemsState &s = m_bloc->state();
    const FirmSettings settings = m_services.settings();
    const bool product = m_type == u"product"_s;
    // The detail page of an item that is gone (deleted) closes once the list no longer holds it.
    if (showsDetailPage() && s.status == LoadStatus::success) {
        bool listed = false;
        for (const Item &i : s.items)
            listed = listed || i.id == m_openedId;
        if (!listed)
            m_narrow->setCurrentIndex(0);
    }
    // The commands that need a selection are there only while one is.
    const std::optional<Item> selected = s.selected();
    const bool changeable = selected && !m_services.salesman;
    // An empty Action takes the command away again when the selection goes or the user is a
    // salesman.
    m_scope->setHandler(AppCommand::editSelected,
                        changeable ? KeyboardScope::Action([this] { editSelected(); })
                                   : KeyboardScope::Action());
    m_scope->setHandler(AppCommand::edit,
                        changeable ? KeyboardScope::Action([this] { editSelected(); })
                                   : KeyboardScope::Action());
    m_scope->setHandler(AppCommand::delete_,
                        changeable ? KeyboardScope::Action([this] { deleteSelected(); })
                                   : KeyboardScope::Action());
    // Needs a selected product, stock maintenance switched on and a user who is not a salesman.
    // adjustSelected() repeats the first two tests, as it can also be called directly.
    const bool canAdjust =
        selected && selected->type == u"product"_s && settings.stockMaintenance && !m_services.salesman;
    m_scope->setHandler(AppCommand::adjustStock,
                        canAdjust ? KeyboardScope::Action([this] { adjustSelected(); })
                                  : KeyboardScope::Action());

    if (s.status == LoadStatus::initial || s.status == LoadStatus::loading) {
        // A loading view already shown is left in place instead of being made anew at each render.
        if (m_switcher->key() != u"loading"_s)
            m_switcher->show(u"loading"_s, new LoadingView);
        return;
    }
    // A failed reload that still has items falls past this and keeps the list on screen.
    if (s.status == LoadStatus::failure && s.items.isEmpty()) {
        // The retry button holds the bloc weakly, so that it does not keep it alive after the tab
        // has closed.
        std::weak_ptr<ItemsBloc> weak = m_bloc.shared();
        m_switcher->show(u"failure"_s, new ErrorRetry(s.error.value_or(QString()), [weak] {
                             if (auto bloc = weak.lock())
                                 bloc->add(ItemsRequested {});
                         }));
        return;
    }
    // This is about the whole list, not the search: a search without a match goes on to the
    // content, where the pane says "No matching items".
    if (s.items.isEmpty()) {
        if (m_switcher->key() != u"empty"_s) {
            // Stays unset for a salesman, who then gets the message without a button.
            std::optional<EmptyState::Action> first;
            if (!m_services.salesman) {
                first = EmptyState::Action {product ? u"Add Your First Item"_s : u"Add Your First Service"_s,
                                            [this] {
                                                addItem();
                                            }};
            }
            m_switcher->show(
                u"empty"_s,
                new EmptyState(AppIcons::named(product ? u"inventory_2"_s : u"design_services"_s),
                               product ? u"No products yet"_s : u"No services yet"_s,
                               product ? u"Add the products you sell to track prices and stock."_s
                                       : u"Add the services you offer to bill them quickly."_s,
                               std::move(first)));
        }
        return;
    }
    // The content is built once and reused, as the member pointers and the text typed in the
    // search box live in it.
    if (!m_content)
        buildContent();
    m_switcher->showKept(u"content"_s, m_content);

    renderList(s, settings);
    m_detail->render(s, settings);
    // When the selected item is not in the list, the title keeps the name that open() gave it.
    if (selected)
        m_detailTitle->setText(selected->name);
}

// Makes one row of the list pane. The row carries its item's id, not a place in the list, so
// clicks, highlights and the return of the focus find the right item in any sort order.
QWidget *ItemsTab::rowFor(const Item &item, const FirmSettings &settings)
{
    const bool showsStock = m_type == u"product"_s && settings.stockMaintenance;
    const QString id = item.id;
    // A click opens the item, taking the focus selects it (on a wide window).
    auto *row = new ClickRow(
        [this, id] {
            // Looks the item up in the present state, so that a click opens its latest data; an
            // item no longer listed is not opened.
            for (const Item &i : m_bloc->state().items) {
                if (i.id == id) {
                    open(i);
                    return;
                }
            }
        },
        nullptr,
        [this, id] {
            // A row that is already selected sends no second event, for instance when the focus
            // returns to it after a rebuild.
            if (wide() && m_bloc->state().selectedId != id)
                m_bloc->add(ItemSelected {id});
        });
    row->setObjectName(u"itemRow"_s);
    // renderList() finds rows by the object name above and reads this property; both must be kept
    // in step with it.
    row->setProperty("itemId", id);
    row->setAccessibleName(item.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 4, 8);
    // Cut to the room the row gives it, with the whole name as tooltip.
    auto *name = new ElidedLabel(item.name, row);
    layout->addWidget(name, 1);
    if (item.lowStock && settings.stockMaintenance) {
        auto *warning = new QLabel(row);
        warning->setObjectName(u"lowStock"_s);
        warning->setPixmap(AppIcons::named(u"warning"_s, AppColors::amber()).pixmap(16, 16));
        layout->addWidget(warning);
    }
    auto *figure = new QLabel(showsStock ? qty(item.stockQty) : money(item.salePrice), row);
    figure->setObjectName(u"figure"_s);
    // With stock maintenance on, a quantity of -2 or a low-stock item gets the negative role; with
    // it off, the same item gets the positive one.
    const bool alarm = settings.stockMaintenance && (item.stockQty < 0 || item.lowStock);
    AppText::setRoles(figure,
                      {alarm ? AppText::Role::negative : AppText::Role::positive, AppText::Role::strong});
    layout->addWidget(figure);
    // A salesman's row ends here, without the menu, so the highlight is set on this path as well.
    if (m_services.salesman) {
        highlight(row, wide() && m_bloc->state().selectedId == id);
        return row;
    }
    QMenu *menu = addRowMoreMenu(layout, row);
    // The menu outlives the `item` reference, so its actions hold a copy. A new load builds new
    // rows and with them new copies.
    const Item copy = item;
    menu->addAction(u"View/Edit"_s, this, [this, copy] { showItemForm(this, m_services, copy); });
    menu->addAction(u"Delete"_s, this, [this, copy] { deleteItem(this, *m_services.items, copy); });
    highlight(row, wide() && m_bloc->state().selectedId == id);
    return row;
}

// Rebuilds the pane when what its rows show has changed, else moves the highlight alone. A rebuild
// carries over the sort, the page, the current record and the keyboard focus from the old pane.
void ItemsTab::renderList(const ItemsState &state, const FirmSettings &settings)
{
    const bool showsStock = m_type == u"product"_s && settings.stockMaintenance;
    // The address of the keys stands for the load, since they are made with the items; it is
    // compared and not read through. This spares comparing the items one by one.
    const QString selection = state.selectedId.value_or(QString());
    const bool rebuild = !m_pane || m_listedItems != state.keys.get() || m_listedSearch != state.search
        || m_listedStock != settings.stockMaintenance;
    if (!rebuild) {
        // Selecting a row comes through here: recolouring keeps the rows, and the focus in them,
        // alive.
        if (selection != m_listedSelection) {
            m_listedSelection = selection;
            for (QFrame *row : m_pane->findChildren<QFrame *>(u"itemRow"_s))
                highlight(row, wide() && row->property("itemId").toString() == selection);
        }
        return;
    }
    m_listedItems = state.keys.get();
    m_listedSearch = state.search;
    m_listedSelection = selection;
    m_listedStock = settings.stockMaintenance;

    std::optional<int> sortColumn;
    bool ascending = true;
    int page = 0;
    // The sort and page live in the old pane and must be read before it is deleted. On the first
    // build there is none, and the defaults above stand.
    if (m_pane) {
        sortColumn = m_pane->viewState().state().sortColumn;
        ascending = m_pane->viewState().state().ascending;
        page = m_pane->viewState().state().page;
    }
    const QList<Item> visible = state.visible();
    std::weak_ptr<ItemsBloc> weak = m_bloc.shared();
    // The two functions give the sort values of the two columns. The second follows the figure the
    // row shows: quantity with stock maintenance on, price with it off.
    auto *pane = PagedListPane::create<Item>(
        visible, {u"ITEM"_s, u"QUANTITY / PRICE"_s},
        {[](const Item &i) { return QVariant(i.name); },
         [showsStock](const Item &i) {
             return QVariant(showsStock ? i.stockQty : i.salePrice);
         }},
        [this, settings](const Item &i) { return rowFor(i, settings); }, u"No matching items"_s,
        RefreshScope::Action([weak] {
            // The pane awaits the task of the load itself; if the bloc is gone it gets one that
            // ends at once.
            if (auto bloc = weak.lock())
                return bloc->load();
            return nothingToDo();
        }));
    // A list sorted downwards by column 1 on page 2 is restored as sortBy(1), one flip, then
    // goTo(2).
    if (sortColumn) {
        pane->viewState().sortBy(*sortColumn);
        if (!ascending)
            pane->viewState().flipDirection();
    }
    pane->viewState().goTo(page);
    // The record number is the place in `visible`, before any sorting by the pane. A selected item
    // hidden by the search sets no current record.
    for (int i = 0; !selection.isEmpty() && i < visible.size(); ++i) {
        if (visible.at(i).id == selection)
            pane->setCurrentRecord(i);
    }
    // A reload makes the rows anew under the keyboard: the row that had it (or the list, when its item
    // went) keeps it, instead of the focus falling out of the list and the page's keys with it.
    QString focusedItem;
    bool listHadFocus = false;
    // Must be asked before the old pane is deleted, as its focused widget goes with it.
    if (QWidget *focus = QApplication::focusWidget(); m_pane && focus && m_pane->isAncestorOf(focus)) {
        listHadFocus = true;
        // Climbs from the focused widget to its row, because the focus may be on something inside
        // the row.
        for (QWidget *w = focus; w && w != m_pane; w = w->parentWidget()) {
            if (w->objectName() == u"itemRow"_s)
                focusedItem = w->property("itemId").toString();
        }
    }
    // The first build deletes a null pointer, which does nothing.
    delete m_pane;
    m_pane = pane;
    m_listHolder->layout()->addWidget(m_pane);
    // The list comes right after the search box in Tab order, before the buttons beside it.
    m_pane->chainAfter(m_search);
    // Tries the same item's row, then the first row, then the search box. On a wide window a
    // focused row selects itself, which can lead back into render(); by now m_pane and the
    // m_listed fields describe the new pane, so that call does not rebuild it.
    if (listHadFocus) {
        QWidget *again = nullptr;
        for (QFrame *row : m_pane->findChildren<QFrame *>(u"itemRow"_s)) {
            if (!focusedItem.isEmpty() && row->property("itemId").toString() == focusedItem)
                again = row;
        }
        if (again)
            again->setFocus(Qt::OtherFocusReason);
        else if (!m_pane->focusFirstRow())
            m_search->setFocus(Qt::OtherFocusReason);
    }
}

// Exports all items that match the search, not just the page shown, in the order of the list and
// not in the pane's sort order.
TableExport ItemsTab::exportRows() const
{
    TableExport data;
    const bool product = m_type == u"product"_s;
    data.title = product ? u"Products"_s : u"Services"_s;
    // Headers and row values pair by position: nine for products, six for services. A column added
    // to one must be added at the same place in the other.
    data.headers = product
        ? QStringList {u"Name"_s,           u"Code"_s,  u"HSN"_s,       u"Unit"_s,       u"Sale price"_s,
                       u"Purchase price"_s, u"GST %"_s, u"Stock qty"_s, u"Stock value"_s}
        : QStringList {u"Name"_s, u"Code"_s, u"SAC"_s, u"Unit"_s, u"Sale price"_s, u"GST %"_s};
    for (const Item &i : m_bloc->state().visible()) {
        if (product) {
            data.rows << QVariantList {i.name,      orNone(i.itemCode), orNone(i.hsnCode), orNone(i.unit),
                                       i.salePrice, i.purchasePrice,    orNone(i.gstRate), i.stockQty,
                                       i.stockValue};
        } else {
            // A service keeps its SAC in hsnCode, the field that holds a product's HSN.
            data.rows << QVariantList {i.name,         orNone(i.itemCode), orNone(i.hsnCode),
                                       orNone(i.unit), i.salePrice,        orNone(i.gstRate)};
        }
    }
    return data;
}

bool ItemsTab::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the search box goes to the chosen item's row when it is shown, else to the first.
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_pane && m_pane->focusCurrentRow())
        return true;
    // When no row takes the focus, the key goes on to the search box as usual.
    return QWidget::eventFilter(watched, event);
}

// No item means a new one, of this tab's type.
void ItemsTab::addItem()
{
    showItemForm(this, m_services, std::nullopt, m_type);
}

void ItemsTab::editSelected()
{
    if (const std::optional<Item> item = m_bloc->state().selected())
        showItemForm(this, m_services, *item);
}

void ItemsTab::deleteSelected()
{
    if (const std::optional<Item> item = m_bloc->state().selected())
        deleteItem(this, *m_services.items, *item);
}

// Tests again what render() tested for the key, since the selection or the settings may differ at
// the time of the call.
void ItemsTab::adjustSelected()
{
    const std::optional<Item> item = m_bloc->state().selected();
    if (item && item->type == u"product"_s && m_services.settings().stockMaintenance)
        showAdjustStockDialog(this, *m_services.items, *item);
}

// On a wide window the selection is enough, as the detail stands beside the list. On a narrow one
// the content must have been built, because the title and the pages are used without a check.
void ItemsTab::open(const Item &item)
{
    m_bloc->add(ItemSelected {item.id});
    if (wide())
        return;
    // Remembered so that render() can close the page once a load no longer lists this item.
    m_openedId = item.id;
    m_detailTitle->setText(item.name);
    m_narrow->setCurrentWidget(m_detailPage);
}

} // namespace orvane

#include "moc_items_tab.cpp"
