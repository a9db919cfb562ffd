#include "features/expenses/expenses_screen.h"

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
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

TableExport categoriesExport(const QList<ExpenseCategory> &categories)
{
    TableExport out;
    out.title = u"Expense categories"_s;
    out.headers = QStringList {u"Category"_s, u"Total"_s};
    for (const ExpenseCategory &c : categories)
        out.rows << QVariantList {c.name, c.total};
    return out;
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
    return &model->records().at(record);
}

// Opens the row's menu when its last (menu) column is clicked.
template<typename M, typename F>
void onMenuColumn(PagedDataTable *table, M *model, int menuColumn, F open)
{
    QObject::connect(table->tableView(), &QTableView::clicked, table,
                     [table, model, menuColumn, open](const QModelIndex &index) {
                         if (index.column() != menuColumn)
                             return;
                         const int record = table->currentRecord();
                         if (record < 0 || record >= model->records().size())
                             return;
                         QTableView *view = table->tableView();
                         open(model->records().at(record),
                              view->viewport()->mapToGlobal(view->visualRect(index).bottomLeft()));
                     });
}

} // namespace

ExpensesScreen::ExpensesScreen(ExpensesRepository &repository, ChangeBus &bus, FileDialogs &dialogs,
                               std::function<QString()> firmName, Push push, QWidget *parent)
    : MasterDetailScreen(parent)
    , m_repository(&repository)
    , m_dialogs(&dialogs)
    , m_firmName(std::move(firmName))
    , m_push(std::move(push))
    , m_bloc(std::make_shared<ExpensesBloc>(repository, bus))
{
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();
    Setup setup;
    // The new-record key adds an expense, as "Add Expense" does.
    setup.scopeName = u"Expenses"_s;
    setup.addRecord = [this] {
        addExpense();
    };
    setup.reload = [weak] {
        if (auto bloc = weak.lock())
            bloc->add(ExpensesRequested {});
    };
    setup.holder = weak;
    setUp(std::move(setup));
    m_bloc.bind(this, &ExpensesScreen::render);
    m_bloc->add(ExpensesRequested {});
    render(m_bloc->state());
}

ExpensesScreen::~ExpensesScreen() = default;

QString ExpensesScreen::newExpenseLocation(const std::optional<QString> &categoryId)
{
    if (!categoryId)
        return u"/expenses/new"_s;
    return Location::withQueryValue(u"/expenses/new"_s, u"categoryId"_s, *categoryId);
}

QString ExpensesScreen::editLocation(const QString &expenseId)
{
    return Location::withSegments(u"/expenses"_s, {expenseId, u"edit"_s});
}

void ExpensesScreen::forgetContent()
{
    m_search = nullptr;
    m_noMatch = nullptr;
    m_categoryModel = nullptr;
    m_categories = nullptr;
    m_detailHolder = nullptr;
    m_detail = nullptr;
    m_detailSignature.clear();
    m_expenseModel = nullptr;
    m_expenses = nullptr;
}

void ExpensesScreen::renderAgain()
{
    render(m_bloc->state());
}

void ExpensesScreen::render(const ExpensesState &s)
{
    const bool newError = takeNewError(s.errorRev);
    if (!showContent(s.status, !s.categories.isEmpty(), s.error))
        return;
    if (m_search->text() != s.search)
        m_search->setText(s.search);
    const QList<ExpenseCategory> visible = s.visible();
    m_categoryModel->setRecords(visible);
    m_noMatch->setVisible(visible.isEmpty());
    m_categories->setVisible(!visible.isEmpty());
    renderDetail(s);
    placeDetail(true, s.selected() ? std::optional<QString>(s.selected()->name) : std::nullopt);
    if (newError && s.status == LoadStatus::success && s.error)
        showError(this, *s.error);
}

QWidget *ExpensesScreen::buildContent()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();

    layout->addWidget(backBar(page));

    auto *master = new QHBoxLayout;
    master->setContentsMargins(0, 0, 0, 0);
    QFrame *listCard = this->listCard(page);
    auto *listColumn = new QVBoxLayout(listCard);
    auto *header = new QHBoxLayout;
    m_search = new QLineEdit(listCard);
    m_search->setPlaceholderText(u"Search"_s);
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(u"Search categories"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_bloc->add(ExpenseCategorySearchChanged {text}); });
    header->addWidget(m_search, 1);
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

    m_categoryModel = new ExpenseCategoryModel(listCard);
    PagedDataTable::Options options;
    m_categories = new PagedDataTable(m_categoryModel, options, listCard);
    m_categories->setObjectName(u"categories"_s);
    m_categories->tableView()->setAccessibleName(u"Expense categories"_s);
    QHeaderView *heads = m_categories->tableView()->horizontalHeader();
    heads->setSectionResizeMode(QHeaderView::ResizeToContents);
    heads->setSectionResizeMode(ExpenseCategoryModel::name, QHeaderView::Stretch);
    heads->setStretchLastSection(false);
    connect(m_categories, &PagedDataTable::rowActivated, this, [this](int record) {
        if (m_categoryModel && record >= 0 && record < m_categoryModel->records().size())
            openCategory(m_categoryModel->records().at(record));
    });
    onMenuColumn(m_categories, m_categoryModel, ExpenseCategoryModel::menu,
                 [this](const ExpenseCategory &c, const QPoint &at) { categoryMenu(c, at); });
    m_categories->tableView()->installEventFilter(this);
    listColumn->addWidget(m_categories, 1);
    m_noMatch = new QLabel(u"No matching categories"_s, listCard);
    m_noMatch->setAlignment(Qt::AlignCenter);
    AppText::setRole(m_noMatch, AppText::Role::muted);
    listColumn->addWidget(m_noMatch, 1);
    auto *addCategory = new QPushButton(AppIcons::named(u"add"_s), u"Add Category"_s, listCard);
    addCategory->setObjectName(u"addCategory"_s);
    AppButtons::apply(addCategory, AppButtons::Style::outlined);
    connect(addCategory, &QPushButton::clicked, this, &ExpensesScreen::addCategory);
    listColumn->addWidget(addCategory);
    master->addWidget(listCard);

    QScrollArea *scroll = detailColumn(page);
    auto *detailPage = new QWidget(scroll);
    m_detailHolder = new QVBoxLayout(detailPage);
    m_detailHolder->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(detailPage);
    master->addWidget(scroll, 1);
    layout->addLayout(master, 1);

    attachRefresh(page);
    // The category list takes the focus on open: Enter opens a category, Ctrl+N adds an expense.
    QTimer::singleShot(0, m_categories, [table = m_categories] {
        if (table->isVisible())
            table->tableView()->setFocus(Qt::OtherFocusReason);
        else if (QWidget *next = table->parentWidget()->findChild<QPushButton *>(u"addCategory"_s))
            next->setFocus(Qt::OtherFocusReason);
    });
    return page;
}

void ExpensesScreen::renderDetail(const ExpensesState &s)
{
    const ExpenseCategory *selected = s.selected();
    const bool hasRows = !s.expenses.isEmpty();
    const QString signature = selected
        ? QStringList {selected->id, selected->name, QString::number(selected->total, 'f', 2),
                       QString::number(int(s.expensesStatus)), hasRows ? u"rows"_s : u"none"_s}
              .join(u'\x1f')
        : QString();
    if (m_detail && signature == m_detailSignature) {
        if (m_expenseModel)
            m_expenseModel->setRecords(s.expenses);
        return;
    }
    const bool hadFocus = m_expenses && m_expenses->isAncestorOf(focusWidget());
    m_detailSignature = signature;
    if (m_detail) {
        m_detail->hide();
        m_detail->deleteLater();
    }
    m_expenseModel = nullptr;
    m_expenses = nullptr;
    m_detail = new QWidget(m_detailHolder->parentWidget());
    m_detail->setObjectName(u"categoryDetail"_s);
    auto *column = new QVBoxLayout(m_detail);
    column->setContentsMargins(0, 0, 0, 0);
    m_detailHolder->addWidget(m_detail);
    if (!selected) {
        auto *empty = card(m_detail);
        auto *emptyLayout = new QVBoxLayout(empty);
        emptyLayout->addWidget(new EmptyState(AppIcons::named(u"receipt"_s),
                                              u"Add a category to record expenses"_s, std::nullopt,
                                              std::nullopt, empty));
        column->addWidget(empty);
        column->addStretch();
        return;
    }
    const ExpenseCategory category = *selected;
    auto *head = card(m_detail);
    auto *headLayout = new QHBoxLayout(head);
    auto *name = new QLabel(category.name.toUpper(), head);
    AppText::setRole(name, AppText::Role::heading);
    headLayout->addWidget(name, 1);
    auto *total = new QLabel(QString(u"Total: "_s + money(category.total)), head);
    total->setObjectName(u"categoryTotal"_s);
    AppText::setRoles(total, {AppText::Role::negative, AppText::Role::bold});
    headLayout->addWidget(total);
    column->addWidget(head);

    auto *body = card(m_detail);
    auto *bodyLayout = new QVBoxLayout(body);
    column->addWidget(body, 1);
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();
    switch (s.expensesStatus) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        bodyLayout->addWidget(new LoadingView);
        return;
    case LoadStatus::failure:
        bodyLayout->addWidget(
            new ErrorRetry(s.error.value_or(u"Could not load expenses"_s), [weak, id = category.id] {
                if (auto bloc = weak.lock())
                    bloc->add(ExpenseCategorySelected {id});
            }));
        return;
    case LoadStatus::success:
        break;
    }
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
    m_expenseModel = new ExpenseSummaryModel(body);
    m_expenseModel->setRecords(s.expenses);
    PagedDataTable::Options options;
    options.searchable = true;
    options.searchHint = u"Search expenses"_s;
    options.sortColumn = ExpenseSummaryModel::date;
    options.ascending = false;
    m_expenses = new PagedDataTable(m_expenseModel, options, body);
    m_expenses->setObjectName(u"expenses"_s);
    m_expenses->searchBox()->setAccessibleName(u"Search expenses"_s);
    m_expenses->tableView()->setAccessibleName(u"Expenses"_s);
    m_expenses->tableView()->installEventFilter(this);
    // The four columns share the width; the menu column keeps to its mark.
    QHeaderView *heads = m_expenses->tableView()->horizontalHeader();
    heads->setSectionResizeMode(QHeaderView::Stretch);
    heads->setSectionResizeMode(ExpenseSummaryModel::menu, QHeaderView::ResizeToContents);
    connect(m_expenses, &PagedDataTable::rowActivated, this, [this](int record) {
        if (m_expenseModel && record >= 0 && record < m_expenseModel->records().size())
            openExpense(m_expenseModel->records().at(record));
    });
    onMenuColumn(m_expenses, m_expenseModel, ExpenseSummaryModel::menu,
                 [this](const ExpenseSummary &e, const QPoint &at) { expenseMenu(e, at); });
    bodyLayout->addWidget(m_expenses);
    if (hadFocus)
        m_expenses->tableView()->setFocus();
}

const ExpenseCategory *ExpensesScreen::currentCategory() const
{
    return currentOf<ExpenseCategory>(m_categories, m_categoryModel);
}

const ExpenseSummary *ExpensesScreen::currentExpense() const
{
    return currentOf<ExpenseSummary>(m_expenses, m_expenseModel);
}

bool ExpensesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ContextMenu)
        return QWidget::eventFilter(watched, event);
    const bool onCategories = m_categories && watched == m_categories->tableView();
    const bool onExpenses = m_expenses && watched == m_expenses->tableView();
    if (!onCategories && !onExpenses)
        return QWidget::eventFilter(watched, event);
    auto *view = static_cast<QTableView *>(watched);
    const QPoint at = view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).bottomLeft());
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : Qt::Key_Menu;
    if (onCategories) {
        const ExpenseCategory *c = currentCategory();
        if (!c)
            return false;
        const ExpenseCategory chosen = *c;
        if (key == Qt::Key_Delete) {
            deleteCategory(chosen);
            return true;
        }
        if (key == Qt::Key_F2) {
            renameCategory(chosen);
            return true;
        }
        if (key == Qt::Key_Menu) {
            categoryMenu(chosen, at);
            return true;
        }
        return false;
    }
    const ExpenseSummary *e = currentExpense();
    if (!e)
        return false;
    const ExpenseSummary chosen = *e;
    if (key == Qt::Key_Delete) {
        deleteExpense(chosen);
        return true;
    }
    if (key == Qt::Key_Menu) {
        expenseMenu(chosen, at);
        return true;
    }
    return false;
}

void ExpensesScreen::categoryMenu(const ExpenseCategory &category, const QPoint &at)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTip(u"More"_s);
    menu->addAction(u"Rename"_s, this, [this, category] { renameCategory(category); });
    menu->addAction(u"Delete"_s, this, [this, category] { deleteCategory(category); });
    menu->popup(at);
}

void ExpensesScreen::expenseMenu(const ExpenseSummary &expense, const QPoint &at)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"View/Edit"_s, this, [this, expense] { openExpense(expense); });
    menu->addAction(u"Delete"_s, this, [this, expense] { deleteExpense(expense); });
    menu->popup(at);
}

void ExpensesScreen::openCategory(const ExpenseCategory &category)
{
    noteOpened(category.name);
    m_bloc->add(ExpenseCategorySelected {category.id});
    render(m_bloc->state());
    if (m_expenses && isWide(this))
        m_expenses->tableView()->setFocus();
}

void ExpensesScreen::addExpense()
{
    if (m_push)
        m_push(newExpenseLocation(m_bloc->state().selectedId));
}

void ExpensesScreen::addCategory()
{
    showExpenseCategoryDialog(this, *m_repository);
}

void ExpensesScreen::renameCategory(const ExpenseCategory &category)
{
    showExpenseCategoryDialog(this, *m_repository, category);
}

void ExpensesScreen::deleteCategory(const ExpenseCategory &category)
{
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();
    confirmDelete(this, QString(u"Delete the expense category \""_s + category.name + u"\"?"_s),
                  u"Delete category"_s, [weak, id = category.id] {
                      if (auto bloc = weak.lock())
                          bloc->add(ExpenseCategoryDeleted {id});
                  });
}

void ExpensesScreen::openExpense(const ExpenseSummary &expense)
{
    if (m_push)
        m_push(editLocation(expense.id));
}

void ExpensesScreen::deleteExpense(const ExpenseSummary &expense)
{
    const ExpenseCategory *category = m_bloc->state().selected();
    const QString categoryName = category ? category->name : expense.categoryName;
    std::weak_ptr<ExpensesBloc> weak = m_bloc.shared();
    confirmDelete(
        this, QString(u"Delete this "_s + categoryName + u" expense of "_s + money(expense.total) + u"?"_s),
        u"Delete expense"_s, [weak, id = expense.id] {
            if (auto bloc = weak.lock())
                bloc->add(ExpenseDeleted {id});
        });
}

} // namespace orvane

#include "moc_expenses_screen.cpp"
