/*
 * Shows the expense items as a page with sorting, export, and edit and delete buttons on each row.
 * A shared cubit loads the items from the repository and holds them; ListCubitView hands its state
 * to renderRows, which gives RowsCard the keys, search texts and sort values and has rowFor build
 * or reuse the rows. Adding and editing go through showExpenseItemDialog, deleting through the
 * cubit's run. The export and delete callbacks hold the cubit weakly and check that it still
 * exists before using it.
 */
#include "features/expenses/expense_items_screen.h"

#include "data/repositories/expenses_repository.h"
#include "features/expenses/expense_item_dialog.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/list_cubit_view.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/table_export.h"
#include "shared/titled_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QCoro::Task<QList<ExpenseItemDef>> loadItems(ExpensesRepository *repository)
{
    co_return co_await repository->itemDefs();
}

// The id comes in by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle once it suspends.
QCoro::Task<> deleteItemDef(ExpensesRepository *repository, QString id)
{
    co_await repository->deleteItemDef(std::move(id));
}

// A row is rebuilt only when this text changes, so whatever rowFor shows must be part of it. The
// separator keeps neighbouring fields apart: without it, "Tea1" followed by "0" and "Tea" followed
// by "10" would both read "Tea10".
QString rowSignature(const ExpenseItemDef &item)
{
    return QStringList {item.id,
                        item.name,
                        numText(item.price),
                        item.hsnCode.value_or(QString()),
                        numText(item.gstRate),
                        numText(item.total)}
        .join(u'\x1f');
}

TableExport itemsExport(const QList<ExpenseItemDef> &items)
{
    TableExport out;
    out.title = u"Expense Items"_s;
    out.headers = QStringList {u"Item"_s, u"Price"_s, u"HSN/SAC"_s, u"GST %"_s, u"Spent so far"_s};
    // The cells must follow the order of the headers. An item without a rate gets an invalid
    // QVariant rather than 0, which keeps it apart from a real 0% rate.
    for (const ExpenseItemDef &i : items)
        out.rows << QVariantList {i.name, i.price, i.hsnCode.value_or(QString()),
                                  i.gstRate ? QVariant(*i.gstRate) : QVariant(), i.total};
    return out;
}

} // namespace

ExpenseItemsScreen::ExpenseItemsScreen(ExpensesRepository &repository, ChangeBus &bus, FileDialogs &dialogs,
                                       std::function<QString()> firmName, std::function<bool()> firmGst,
                                       QWidget *parent)
    : QWidget(parent)
    , m_repository(&repository)
    , m_firmGst(std::move(firmGst))
    , m_cubit(std::make_shared<ListCubit<ExpenseItemDef>>([repo = &repository] { return loadItems(repo); },
                                                          &bus, QSet<DataTopic> {DataTopic::expenses}))
{
    std::weak_ptr<ListCubit<ExpenseItemDef>> weak = m_cubit;
    auto *exportMenu = new ExportMenu(
        [weak] {
            // Exports the whole list the cubit holds at that moment, or a table without rows once
            // the cubit is gone.
            auto cubit = weak.lock();
            return itemsExport(cubit ? cubit->state().items : QList<ExpenseItemDef> {});
        },
        dialogs, std::move(firmName));
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add Expense Item"_s);
    add->setObjectName(u"addExpenseItem"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &ExpenseItemsScreen::addItem);

    auto *list = new ListCubitView<ExpenseItemDef>(
        m_cubit,
        [](const ListState<ExpenseItemDef> &) {
            return new RowsCard({}, [] {
                return new EmptyState(AppIcons::named(u"receipt"_s), u"No expense items yet"_s,
                                      u"Add the things you pay for regularly."_s);
            });
        },
        [this](QWidget *card, const ListState<ExpenseItemDef> &s) {
            // The cast relies on the builder above making a RowsCard; the two must change
            // together.
            renderRows(static_cast<RowsCard *>(card), s);
        });
    auto *page =
        new TitledPage(u"Expense Items"_s,
                       u"Things you spend on again and again. Pick them while entering an expense to "
                       u"fill in the price and GST."_s,
                       {exportMenu, add}, {list});
    fillWithPage(this, u"Expense items"_s, page, [this] { addItem(); });
    auto task = m_cubit->load();
    Q_UNUSED(task);
    // The add button takes the focus on open.
    QTimer::singleShot(0, add, [add] { add->setFocus(Qt::OtherFocusReason); });
}

ExpenseItemsScreen::~ExpenseItemsScreen()
{
    // The view was given the same shared cubit, so dropping m_cubit alone need not end it; hence
    // the explicit close.
    m_cubit->close();
}

// A price of 0 is left out, but a rate of 0 is not, since only its presence is tested. With price
// 0, rate 18 and code 2710 the result is "GST 18% · HSN/SAC 2710"; with none of the three it is
// empty and rowFor adds no second line.
QString ExpenseItemsScreen::detailsOf(const ExpenseItemDef &item)
{
    QStringList parts;
    if (item.price > 0)
        parts << QString(u"Usual price "_s + money(item.price));
    if (item.gstRate)
        parts << QString(u"GST "_s + numText(*item.gstRate) + u"%"_s);
    if (!item.hsnCode.value_or(QString()).isEmpty())
        parts << QString(u"HSN/SAC "_s + *item.hsnCode);
    return parts.join(u" · "_s);
}

// The lists run in parallel: entry i of each belongs to state.items.at(i), so an item must add to
// all five. Names are lower-cased so that sorting ignores case. The row callback holds state by
// reference and must not be called after that state is gone.
void ExpenseItemsScreen::renderRows(RowsCard *card, const ListState<ExpenseItemDef> &state)
{
    QStringList keys;
    QStringList searchTexts;
    QVariantList names;
    QVariantList prices;
    QVariantList totals;
    for (const ExpenseItemDef &item : state.items) {
        keys << item.id;
        searchTexts << QString(item.name + u" "_s + item.hsnCode.value_or(QString()));
        names << item.name.toLower();
        prices << item.price;
        totals << item.total;
    }
    card->setRows(
        keys, [this, &state](int i, QWidget *existing) { return rowFor(state.items.at(i), existing); },
        searchTexts,
        RowsCard::SortColumns {{u"Name"_s, names}, {u"Price"_s, prices}, {u"Spent so far"_s, totals}});
}

// Gives back the existing widget when its stored signature still matches; otherwise builds a new
// one and leaves the old one to the caller.
QWidget *ExpenseItemsScreen::rowFor(const ExpenseItemDef &item, QWidget *existing)
{
    const QString signature = rowSignature(item);
    if (existing && existing->property("signature").toString() == signature)
        return existing;
    auto *row = new QWidget;
    row->setObjectName(QString(u"expenseItem:"_s + item.id));
    row->setProperty("signature", signature);
    auto *line = new QHBoxLayout(row);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(item.name, row));
    const QString details = detailsOf(item);
    if (!details.isEmpty()) {
        auto *under = new QLabel(details, row);
        under->setObjectName(u"details"_s);
        AppText::setRoles(under, {AppText::Role::muted, AppText::Role::caption});
        texts->addWidget(under);
    }
    line->addLayout(texts, 1);
    auto *spent = new QVBoxLayout;
    spent->setSpacing(0);
    auto *total = new QLabel(money(item.total), row);
    AppText::setRole(total, AppText::Role::bold);
    total->setAlignment(Qt::AlignRight);
    spent->addWidget(total);
    auto *words = new QLabel(u"spent so far"_s, row);
    AppText::setRoles(words, {AppText::Role::muted, AppText::Role::small});
    words->setAlignment(Qt::AlignRight);
    spent->addWidget(words);
    line->addLayout(spent);
    // The handlers keep the id, not the item, because the reference may be gone by the time of a
    // click. They look the item up in the current state and do nothing if it is no longer listed.
    const QString id = item.id;
    // Appends to the line, so the order of the calls below is the order of the buttons on screen.
    const auto button = [row, line](const QString &icon, const QString &tip) {
        auto *b = new QToolButton(row);
        b->setIcon(AppIcons::named(icon));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setObjectName(tip);
        line->addWidget(b);
        return b;
    };
    connect(button(u"edit"_s, u"Edit"_s), &QToolButton::clicked, this, [this, id] {
        if (const std::optional<ExpenseItemDef> current = itemWithId(m_cubit->state(), id))
            editItem(*current);
    });
    connect(button(u"delete"_s, u"Delete"_s), &QToolButton::clicked, this, [this, id] {
        if (const std::optional<ExpenseItemDef> current = itemWithId(m_cubit->state(), id))
            deleteItem(*current);
    });
    return row;
}

void ExpenseItemsScreen::addItem()
{
    // An unset m_firmGst counts as no GST. It is asked at each opening, so the dialog follows the
    // current answer.
    showExpenseItemDialog(this, *m_repository, m_firmGst && m_firmGst());
}

void ExpenseItemsScreen::editItem(const ExpenseItemDef &item)
{
    showExpenseItemDialog(this, *m_repository, m_firmGst && m_firmGst(), item);
}

void ExpenseItemsScreen::deleteItem(const ExpenseItemDef &item)
{
    // The user's answer comes later, so the callback keeps a copy of the id and only a weak hold
    // on the cubit; if the cubit has gone by then, nothing is deleted.
    std::weak_ptr<ListCubit<ExpenseItemDef>> weak = m_cubit;
    ExpensesRepository *repo = m_repository;
    confirmDelete(this, QString(u"Delete \""_s + item.name + u"\"? Expenses already entered keep it."_s),
                  u"Delete expense item"_s, [weak, repo, id = item.id] {
                      auto cubit = weak.lock();
                      if (!cubit)
                          return;
                      auto task = cubit->run([repo, id] { return deleteItemDef(repo, id); });
                      Q_UNUSED(task);
                  });
}

} // namespace orvane

#include "moc_expense_items_screen.cpp"
