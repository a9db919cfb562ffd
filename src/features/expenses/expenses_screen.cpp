/*
 * Shows the expense categories beside the chosen category's expenses and turns clicks, keys and
 * menu choices into bloc events, dialogs or route pushes. buildContent creates the widgets and
 * keeps them in Parts; render then copies the bloc's state into them, and renderDetail rebuilds
 * the right side only when its category, load status or emptiness has changed. Menus and delete
 * confirmations carry a record's id rather than a pointer, because the lists can be replaced while
 * they are open. The id is looked up again in the current state before a rename or a delete
 * prompt.
 */
#include "features/expenses/expenses_screen.h"

#include "core/entry_search.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/routing/location.h"
#include "features/expenses/expense_category_dialog.h"
#include "features/expenses/expense_category_model.h"
#include "features/expenses/expense_summary_model.h"
#include "features/expenses/expenses_bloc.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/table_export.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Writes the total as its plain value, not as money text. The caller passes the visible
// categories, so a search narrows the export too.
TableExport categoriesExport(const QList<ExpenseCategory> &categories)
{
    TableExport out;
    out.title = u"Expense categories"_s;
    out.headers = QStringList {u"Category"_s, u"Total"_s};
    for (const ExpenseCategory &c : categories)
        out.rows << QVariantList {c.name, c.total};
    return out;
}

// Alone at a narrow window's width, the category list is never narrower than its names of some thirty
// letters, its amounts and its menu marks need: the window cannot be made so narrow as to cut them.
void keepNamesWhole(QTableView *view)
{
    constexpr int wholeLetters = 32;
    const QHeaderView *heads = view->horizontalHeader();
    const int longest = view->fontMetrics().averageCharWidth() * wholeLetters;
    // Room for the vertical scroll bar is counted even while it is hidden, so that its appearing
    // does not cut the last column.
    int need = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        // QTableView makes sizeHintForColumn protected, while its base class has it public; the
        // cast is what allows the call.
        const int cells = static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column);
        // Only the name column is capped. With an average letter of 7 pixels the cap is 224: names
        // needing 150 count as 150, names needing 300 count as 224, so one very long name cannot
        // force the window wide. Other columns take the largest of their cells, their heading and
        // the smallest section size.
        need += column == ExpenseCategoryModel::name
            ? std::min(cells, longest)
            : std::max({cells, heads->sectionSizeHint(column), heads->minimumSectionSize()});
    }
    view->setMinimumWidth(need);
}

// The record under the table's current row, or null.
template<typename T, typename M>
const T *currentOf(PagedDataTable *table, M *model)
{
    if (!table || !model)
        return nullptr;
    const int record = table->currentRecord();
    if (record < 0 || record >= model->records().size())
        return nullptr;
    // The pointer leads into the model's own list, so it holds only until the records are next
    // replaced. Copy what is needed before doing anything that may change the state.
    return &model->records().at(record);
}

// Opens the row's menu when its last (menu) column is clicked.
template<typename M, typename F>
void onMenuColumn(PagedDataTable *table, M *model, int menuColumn, F open)
{
    // The table is the context object, so the connection ends with it. That matters for the
    // expenses table, which is thrown away and rebuilt while the screen lives on.
    QObject::connect(table->tableView(), &QTableView::clicked, table,
                     [table, model, menuColumn, open](const QModelIndex &index) {
                         if (index.column() != menuColumn)
                             return;
                         // The mouse press before the click has already made this row current. The
                         // record is asked of the table, not taken from index.row(), because
                         // sorting or searching can put a record on a different row from its place
                         // in the model.
                         const int record = table->currentRecord();
                         if (record < 0 || record >= model->records().size())
                             return;
                         QTableView *view = table->tableView();
                         // The menu opens at the lower left corner of the clicked cell. visualRect
                         // is in viewport coordinates, hence the mapping through the viewport and
                         // not the view.
                         open(model->records().at(record).id,
                              view->viewport()->mapToGlobal(view->visualRect(index).bottomLeft()));
                     });
}

} // namespace

// What the screen keeps of its content, and what it drew last.
struct ExpensesScreen::Parts : ContentParts
{
    // What decides the shape of the detail side. The category is compared whole, so a new name or
    // total also counts as a change. The expenses themselves are left out, apart from whether
    // there are some, so that changed rows can go into the existing table.
    struct DetailDrawn
    {
        std::optional<ExpenseCategory> category;
        LoadStatus status = LoadStatus::initial;
        bool hasRows = false;

        bool operator==(const DetailDrawn &) const = default;
    };

    QLineEdit *search = nullptr;
    QLabel *noMatch = nullptr;
    ExpenseCategoryModel *categoryModel = nullptr;
    PagedDataTable *categories = nullptr;
    // Both are null unless the detail side is showing its table, since they belong to the detail
    // widget and go with it.
    ExpenseSummaryModel *expenseModel = nullptr;
    PagedDataTable *expenses = nullptr;
    // Empty until the detail side is first drawn, so the first comparison finds a difference even
    // when no category is chosen.
    std::optional<DetailDrawn> detailDrawn;
};

// The repository and the dialogs are kept as plain pointers, so both must outlive the screen. The
// bloc has to exist before setUp, which is given it together with the render method.
ExpensesScreen::ExpensesScreen(ExpensesRepository &repository, ChangeBus &bus, FileDialogs &dialogs,
                               std::function<QString()> firmName, Push push, QWidget *parent)
    : MasterDetailScreen(parent)
    , m_repository(&repository)
    , m_dialogs(&dialogs)
    , m_firmName(std::move(firmName))
    , m_push(std::move(push))
    , m_bloc(std::make_shared<ExpensesBloc>(repository, bus))
{
    // The new-record key adds an expense, as "Add Expense" does.
    setUp(
        u"Expenses"_s, [this] { addExpense(); }, m_bloc, &ExpensesScreen::render, ExpensesRequested {});
}

// Defined here because the header only declares Parts and ExpensesBloc; both are complete types at
// this point.
ExpensesScreen::~ExpensesScreen() = default;

QString ExpensesScreen::newExpenseLocation(const std::optional<QString> &categoryId)
{
    // An id of c7 gives "/expenses/new?categoryId=c7", the query value that the new-expense page
    // reads back.
    if (!categoryId)
        return u"/expenses/new"_s;
    return Location::withQueryValue(u"/expenses/new"_s, u"categoryId"_s, *categoryId);
}

QString ExpensesScreen::editLocation(const QString &expenseId)
{
    // An id of e5 gives "/expenses/e5/edit". The id is passed as a segment of its own, to fit the
    // ":id" place in the route's pattern.
    return Location::withSegments(u"/expenses"_s, {expenseId, u"edit"_s});
}

PagedDataTable *ExpensesScreen::categoryTable() const
{
    return part(&Parts::categories);
}

PagedDataTable *ExpensesScreen::expenseTable() const
{
    // Null while the detail side shows a message, a loading view or an error, so callers must
    // check it.
    return part(&Parts::expenses);
}

void ExpensesScreen::render(const ExpensesState &s)
{
    // Taken before the early return, so that a failure arriving while there is no content is noted
    // as well and does not come up as a new one in a later render.
    const bool newError = takeNewError(s.errorRev);
    if (!showContent(s.status, !s.categories.isEmpty(), s.error))
        return;
    Parts &p = *parts<Parts>();
    // setText moves the cursor to the end. While the user types, the state normally holds the same
    // text already, so skipping the call leaves the cursor where it is.
    if (p.search->text() != s.search)
        p.search->setText(s.search);
    const QList<ExpenseCategory> visible = s.visible();
    p.categoryModel->setRecords(visible);
    // Measured after setRecords, because the width needed depends on the cells now in the model.
    if (!isWide(this))
        keepNamesWhole(p.categories->tableView());
    // Exactly one of the label and the table is visible, and they share the same place in the
    // column.
    p.noMatch->setVisible(visible.isEmpty());
    p.categories->setVisible(!visible.isEmpty());
    renderDetail(p, s);
    placeDetail(true, s.selected() ? std::optional<QString>(s.selected()->name) : std::nullopt);
    // A notice is for an action that failed over a list that did load. When the list itself
    // failed, its error has already gone to showContent above.
    if (newError && s.status == LoadStatus::success && s.error)
        showError(this, *s.error);
}

// Leaves both sides unfilled: the category model has no records and the detail slot no widget
// until render runs. A rebuild starts from new Parts, so pointers taken from the old ones must not
// be kept.
QWidget *ExpensesScreen::buildContent()
{
    Parts &p = makeParts<Parts>();
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();

    layout->addWidget(backBar(page));

    auto *master = new QHBoxLayout;
    master->setContentsMargins(0, 0, 0, 0);
    QFrame *listCard = this->listCard(page);
    auto *listColumn = new QVBoxLayout(listCard);
    auto *header = new QHBoxLayout;
    p.search = new QLineEdit(listCard);
    p.search->setPlaceholderText(u"Search"_s);
    setTextInputAction(p.search, TextInputAction::search); // Ctrl+F comes here
    p.search->setAccessibleName(u"Search categories"_s);
    p.search->setClearButtonEnabled(true);
    // textEdited fires for the user's edits but not for setText, so the text that render puts in
    // the box does not come back as another search event.
    connect(p.search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_bloc->add(ExpenseCategorySearchChanged {text}); });
    header->addWidget(p.search, 1);
    // The rows are read when the callback runs, so the export follows the search of that moment.
    // The bloc is held weakly, and if it is gone the list is empty.
    header->addWidget(new ExportMenu(
        [weak] {
            auto bloc = weak.lock();
            return categoriesExport(bloc ? bloc->state().visible() : QList<ExpenseCategory> {});
        },
        *m_dialogs, m_firmName, listCard));
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add Expense"_s, listCard);
    add->setObjectName(u"addExpense"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &ExpensesScreen::addExpense);
    header->addWidget(add);
    listColumn->addLayout(header);

    p.categoryModel = new ExpenseCategoryModel(listCard);
    PagedDataTable::Options options;
    p.categories = new PagedDataTable(p.categoryModel, options, listCard);
    p.categories->setObjectName(u"categories"_s);
    p.categories->tableView()->setAccessibleName(u"Expense categories"_s);
    QHeaderView *heads = p.categories->tableView()->horizontalHeader();
    // The call for all sections must come first, since it would overwrite a mode set for a single
    // one. Stretching the last section is switched off below so that the name column, not the menu
    // column, takes the spare width.
    heads->setSectionResizeMode(QHeaderView::ResizeToContents);
    heads->setSectionResizeMode(ExpenseCategoryModel::name, QHeaderView::Stretch);
    heads->setStretchLastSection(false);
    connect(p.categories, &PagedDataTable::rowActivated, this, [this, model = p.categoryModel](int record) {
        if (record >= 0 && record < model->records().size())
            openCategory(model->records().at(record).id);
    });
    onMenuColumn(p.categories, p.categoryModel, ExpenseCategoryModel::menu,
                 [this](const QString &id, const QPoint &at) { categoryMenu(id, at); });
    // Sends the view's key presses and context-menu events through eventFilter, which handles
    // Delete, F2 and the Menu key.
    p.categories->tableView()->installEventFilter(this);
    listColumn->addWidget(p.categories, 1);
    p.noMatch = new QLabel(u"No matching categories"_s, listCard);
    p.noMatch->setAlignment(Qt::AlignCenter);
    AppText::setRole(p.noMatch, AppText::Role::muted);
    listColumn->addWidget(p.noMatch, 1);
    auto *addCategory = new QPushButton(AppIcons::named(u"add"_s), u"Add Category"_s, listCard);
    addCategory->setObjectName(u"addCategory"_s);
    AppButtons::apply(addCategory, AppButtons::Style::outlined);
    connect(addCategory, &QPushButton::clicked, this, &ExpensesScreen::addCategory);
    listColumn->addWidget(addCategory);
    master->addWidget(listCard);

    QScrollArea *scroll = detailColumn(page);
    auto *detailPage = new QWidget(scroll);
    auto *detailHolder = new QVBoxLayout(detailPage);
    detailHolder->setContentsMargins(0, 0, 0, 0);
    p.detail = Slot(detailHolder);
    scroll->setWidget(detailPage);
    master->addWidget(scroll, 1);
    layout->addLayout(master, 1);

    attachRefresh(page);
    // The category list takes the focus on open: Enter opens a category, Ctrl+N adds an expense. A page
    // rebuilt while hidden under the expense form (a category was just added there) takes nothing: the
    // keyboard stays on the form.
    QTimer::singleShot(0, p.categories, [table = p.categories] {
        // By now the first render can have hidden the table because no category is visible; the
        // "Add Category" button then takes the focus instead. The table is the timer's context, so
        // nothing runs if the page is destroyed first.
        if (table->isVisible())
            table->tableView()->setFocus(Qt::OtherFocusReason);
        else if (QWidget *next = table->parentWidget()->findChild<QPushButton *>(u"addCategory"_s);
                 next && next->isVisible())
            next->setFocus(Qt::OtherFocusReason);
    });
    return page;
}

// Draws one of five forms: no category, loading, failure, no expenses, or the table. A state that
// differs from the last only in its expense rows takes the short way and keeps the widgets.
void ExpensesScreen::renderDetail(Parts &p, const ExpensesState &s)
{
    const ExpenseCategory *selected = s.selected();
    const bool hasRows = !s.expenses.isEmpty();
    const bool redraw = changed(p.detailDrawn,
                                std::optional<Parts::DetailDrawn>(
                                    {selected ? std::optional<ExpenseCategory>(*selected) : std::nullopt,
                                     s.expensesStatus, hasRows}));
    if (!redraw) {
        // Same category, status and emptiness, so only rows can differ. The table widget stays,
        // and with it the focus and the user's place in it.
        if (p.expenseModel)
            p.expenseModel->setRecords(s.expenses);
        return;
    }
    // Must be read before the old table is replaced, as the focus is lost with it.
    const bool hadFocus = p.expenses && p.expenses->isAncestorOf(focusWidget());
    // Cleared before the old detail widget goes, because it owns both. The early returns below
    // rely on this to leave no pointer to a table that is no longer shown.
    p.expenseModel = nullptr;
    p.expenses = nullptr;
    auto *detail = new QWidget(content());
    detail->setObjectName(u"categoryDetail"_s);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    p.detail.replace(detail);
    if (!selected) {
        auto *empty = card(detail);
        auto *emptyLayout = new QVBoxLayout(empty);
        emptyLayout->addWidget(new EmptyState(AppIcons::named(u"receipt"_s),
                                              u"Add a category to record expenses"_s, std::nullopt,
                                              std::nullopt, empty));
        column->addWidget(empty);
        column->addStretch();
        return;
    }
    const ExpenseCategory &category = *selected;
    auto *head = card(detail);
    auto *headLayout = new QHBoxLayout(head);
    auto *name = new QLabel(category.name.toUpper(), head);
    AppText::setRole(name, AppText::Role::heading);
    headLayout->addWidget(name, 1);
    auto *total = new QLabel(QString(u"Total: "_s + money(category.total)), head);
    total->setObjectName(u"categoryTotal"_s);
    AppText::setRoles(total, {AppText::Role::negative, AppText::Role::bold});
    headLayout->addWidget(total);
    column->addWidget(head);

    auto *body = card(detail);
    auto *bodyLayout = new QVBoxLayout(body);
    column->addWidget(body, 1);
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();
    // The initial, loading and failure cases fill the body and return; only success goes on to the
    // rows.
    switch (s.expensesStatus) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        bodyLayout->addWidget(new LoadingView);
        return;
    case LoadStatus::failure:
        // The error text may be missing, because a later change does not carry it over; the fixed
        // text stands in then. Retrying selects the same category again, which is why its id is
        // copied into the lambda.
        bodyLayout->addWidget(
            new ErrorRetry(s.error.value_or(u"Could not load expenses"_s), [weak, id = category.id] {
                if (auto bloc = weak.lock())
                    bloc->add(ExpenseCategorySelected {id});
            }));
        return;
    case LoadStatus::success:
        break;
    }
    // The button passes the id of the category drawn here, so the form opens preset to the one
    // named in the message.
    if (!hasRows) {
        bodyLayout->addWidget(new EmptyState(AppIcons::named(u"receipt"_s),
                                             QString(u"No expenses in "_s + category.name), std::nullopt,
                                             EmptyState::Action {u"Add Expense"_s,
                                                                 [this, id = category.id] {
                                                                     if (m_push)
                                                                         m_push(newExpenseLocation(id));
                                                                 }},
                                             body));
        return;
    }
    p.expenseModel = new ExpenseSummaryModel(body);
    p.expenseModel->setRecords(s.expenses);
    PagedDataTable::Options options;
    options.searchable = true;
    options.searchHint = u"Search expenses"_s;
    // Sorted by date, descending, so the latest expenses come first.
    options.sortColumn = ExpenseSummaryModel::date;
    options.ascending = false;
    p.expenses = new PagedDataTable(p.expenseModel, options, body);
    p.expenses->setObjectName(u"expenses"_s);
    p.expenses->searchBox()->setAccessibleName(u"Search expenses"_s);
    p.expenses->tableView()->setAccessibleName(u"Expenses"_s);
    p.expenses->tableView()->installEventFilter(this);
    // The four columns share the width; the menu column keeps to its mark.
    QHeaderView *heads = p.expenses->tableView()->horizontalHeader();
    heads->setSectionResizeMode(QHeaderView::Stretch);
    heads->setSectionResizeMode(ExpenseSummaryModel::menu, QHeaderView::ResizeToContents);
    connect(p.expenses, &PagedDataTable::rowActivated, this, [this, model = p.expenseModel](int record) {
        if (record >= 0 && record < model->records().size())
            openExpense(model->records().at(record).id);
    });
    onMenuColumn(p.expenses, p.expenseModel, ExpenseSummaryModel::menu,
                 [this](const QString &id, const QPoint &at) { expenseMenu(id, at); });
    bodyLayout->addWidget(p.expenses);
    // Given back only if the old table had it. Taking it regardless would pull the keyboard away
    // from the category list whenever the detail side is redrawn.
    if (hadFocus)
        p.expenses->tableView()->setFocus();
}

const ExpenseCategory *ExpensesScreen::currentCategory() const
{
    const Parts *p = parts<Parts>();
    return p ? currentOf<ExpenseCategory>(p->categories, p->categoryModel) : nullptr;
}

const ExpenseSummary *ExpensesScreen::currentExpense() const
{
    const Parts *p = parts<Parts>();
    // The table is often null here, as when a category has no expenses; currentOf answers null for
    // that too.
    return p ? currentOf<ExpenseSummary>(p->expenses, p->expenseModel) : nullptr;
}

// Adds keys to both tables without subclassing their views. Returning true stops the event before
// the view sees it; returning false lets it through, so the arrow keys, for instance, still move
// the current row.
bool ExpensesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ContextMenu)
        return QWidget::eventFilter(watched, event);
    // The views are compared with those in the current Parts, so events from a table already
    // replaced fall through to the base class.
    const Parts *p = parts<Parts>();
    const bool onCategories = p && p->categories && watched == p->categories->tableView();
    const bool onExpenses = p && p->expenses && watched == p->expenses->tableView();
    if (!onCategories && !onExpenses)
        return QWidget::eventFilter(watched, event);
    auto *view = static_cast<QTableView *>(watched);
    // The menu opens under the current cell, also when a context-menu event asked for it. Without
    // a current record the position goes unused, as the branches below return first.
    const QPoint at = view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).bottomLeft());
    // A context-menu event is treated as the Menu key so that both open the same menu. Only a key
    // press may be cast to QKeyEvent.
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : Qt::Key_Menu;
    if (onCategories) {
        const ExpenseCategory *c = currentCategory();
        if (!c)
            return false;
        // Copied because the actions below can lead to a new state, which would leave the record
        // pointer dangling.
        const QString id = c->id;
        if (key == Qt::Key_Delete) {
            deleteCategory(id);
            return true;
        }
        if (key == Qt::Key_F2) {
            renameCategory(id);
            return true;
        }
        if (key == Qt::Key_Menu) {
            categoryMenu(id, at);
            return true;
        }
        return false;
    }
    const ExpenseSummary *e = currentExpense();
    if (!e)
        return false;
    const QString id = e->id;
    if (key == Qt::Key_Delete) {
        deleteExpense(id);
        return true;
    }
    if (key == Qt::Key_Menu) {
        expenseMenu(id, at);
        return true;
    }
    return false;
}

void ExpensesScreen::categoryMenu(const QString &id, const QPoint &at)
{
    auto *menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this method; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTip(u"More"_s);
    menu->addAction(u"Rename"_s, this, [this, id] { renameCategory(id); });
    menu->addAction(u"Delete"_s, this, [this, id] { deleteCategory(id); });
    menu->popup(at);
}

void ExpensesScreen::expenseMenu(const QString &id, const QPoint &at)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"View/Edit"_s, this, [this, id] { openExpense(id); });
    menu->addAction(u"Delete"_s, this, [this, id] { deleteExpense(id); });
    menu->popup(at);
}

void ExpensesScreen::openCategory(const QString &id)
{
    const ExpenseCategory *category = entryWithId(m_bloc->state().categories, std::optional<QString>(id));
    if (!category)
        return;
    // Uses the category before the event is added, since the pointer leads into the state's list,
    // which the event may replace.
    noteOpened(category->name);
    m_bloc->add(ExpenseCategorySelected {id});
    // Draws at once instead of waiting to be told of the change, so that the table asked for below
    // belongs to the chosen category. If its expenses are still loading there is no table, and the
    // focus stays where it is.
    render(m_bloc->state());
    if (PagedDataTable *expenses = expenseTable(); expenses && isWide(this))
        expenses->tableView()->setFocus();
}

void ExpensesScreen::addExpense()
{
    // An empty std::function throws when called, hence the check. With no category selected the
    // form opens without a preset.
    if (m_push)
        m_push(newExpenseLocation(m_bloc->state().selectedId));
}

void ExpensesScreen::addCategory()
{
    showExpenseCategoryDialog(this, *m_repository);
}

void ExpensesScreen::renameCategory(const QString &id)
{
    // The dialog is the one addCategory opens; passing the category makes it edit that one.
    if (const ExpenseCategory *category = entryWithId(m_bloc->state().categories, std::optional<QString>(id)))
        showExpenseCategoryDialog(this, *m_repository, *category);
}

void ExpensesScreen::deleteCategory(const QString &id)
{
    const ExpenseCategory *category = entryWithId(m_bloc->state().categories, std::optional<QString>(id));
    if (!category)
        return;
    // The confirmation may be answered after the screen has closed. The weak pointer then finds no
    // bloc and the deletion is dropped.
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();
    confirmDelete(this, QString(u"Delete the expense category \""_s + category->name + u"\"?"_s),
                  u"Delete category"_s, [weak, id] {
                      if (auto bloc = weak.lock())
                          bloc->add(ExpenseCategoryDeleted {id});
                  });
}

void ExpensesScreen::openExpense(const QString &id)
{
    if (m_push)
        m_push(editLocation(id));
}

void ExpensesScreen::deleteExpense(const QString &id)
{
    const ExpenseSummary *expense = entryWithId(m_bloc->state().expenses, std::optional<QString>(id));
    if (!expense)
        return;
    const ExpenseCategory *category = m_bloc->state().selected();
    // With no category selected, the name stored in the expense itself is used in the question.
    const QString categoryName = category ? category->name : expense->categoryName;
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();
    confirmDelete(
        this, QString(u"Delete this "_s + categoryName + u" expense of "_s + money(expense->total) + u"?"_s),
        u"Delete expense"_s, [weak, id] {
            if (auto bloc = weak.lock())
                bloc->add(ExpenseDeleted {id});
        });
}

} // namespace orvane

#include "moc_expenses_screen.cpp"
