/*
 * Lists the stores that hold stock and lets the user add, edit, delete, export and move stock
 * between them. m_cubit holds the list: it is loaded at construction, and its state feeds the rows
 * through the list view's callbacks and the Transfer button through render(). Clicking a row
 * fetches that store's stock and opens it in a dialog. A store without an id is the main store,
 * which can be opened but neither edited nor deleted here. Handlers that run later keep copies of
 * a store, not references into the list.
 */
#include "features/stock/godowns_screen.h"

#include "data/repositories/items_repository.h"
#include "features/stock/transfer_dialog.h"
#include "session/firm_cubit.h"
#include "shared/app_icons.h"
#include "shared/click_row.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/labelled_field.h"
#include "shared/list_cubit_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog.h"
#include "shared/table_export.h"
#include "shared/titled_page.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The main store has no id, so it gets the fixed key "main". Keys also end up in row object names,
// as in "godown:main". At most one store may lack an id, or two rows would share a key.
QString keyOf(const Godown &g)
{
    return g.id ? *g.id : u"main"_s;
}

// A count of 1 gives "1 item", while 0 and 3 give "0 items" and "3 items". An absent or empty
// address adds nothing, so the text does not end in a stray dot.
QString subtitleOf(const Godown &g)
{
    QString text = QString::number(g.itemCount) + (g.itemCount == 1 ? u" item"_s : u" items"_s) + u" · "_s
        + money(g.stockValue);
    if (g.address && !g.address->isEmpty())
        text += u" · "_s + *g.address;
    return text;
}

// Parameters are taken by value because a coroutine copies them into its own frame; references
// could dangle once it suspends at co_await. The repository is a plain pointer and must outlive
// the call.
QCoro::Task<QList<Godown>> saveStore(ItemsRepository *repository, std::optional<QString> id, QString name,
                                     QString address)
{
    QList<Godown> list = co_await repository->saveGodown(std::move(id), std::move(address), std::move(name));
    co_return list;
}

} // namespace

// The repository and the file dialogs are kept as plain pointers, so both must outlive the screen.
// The cubit's loader captures the repository and not the screen, so it stays usable by others who
// share the cubit.
GodownsScreen::GodownsScreen(ItemsRepository &repository, ChangeBus &bus, FileDialogs &dialogs,
                             std::shared_ptr<FirmCubit> firm, QWidget *parent)
    : QWidget(parent)
    , m_repository(&repository)
    , m_dialogs(&dialogs)
    , m_cubit(std::make_shared<ListCubit<Godown>>([repo = &repository] { return repo->godowns(); }, &bus,
                                                  QSet<DataTopic> {DataTopic::items}))
{
    // Takes a function and not ready rows, because the list is still unloaded at this point.
    auto *exportMenu = new ExportMenu([this] { return exportRows(); }, dialogs, firmNameReader(firm));
    m_transfer = new QPushButton(AppIcons::named(u"swap_horiz"_s), u"Transfer Stock"_s);
    AppButtons::apply(m_transfer, AppButtons::Style::outlined);
    connect(m_transfer, &QPushButton::clicked, this, &GodownsScreen::transfer);
    m_add = new QPushButton(AppIcons::named(u"add"_s), u"Add Godown"_s);
    AppButtons::apply(m_add, AppButtons::Style::filled);
    connect(m_add, &QPushButton::clicked, this, [this] { showGodownDialog(std::nullopt); });

    // The first callback makes the card and the second fills it from a state. The static_cast in
    // the second relies on the first returning a RowsCard, so the two must change together.
    auto *list = new ListCubitView<Godown>(
        m_cubit.shared(),
        [](const ListState<Godown> &) {
            return new RowsCard(
                {}, [] { return new EmptyState(AppIcons::named(u"warehouse"_s), u"No godowns"_s); });
        },
        [this](QWidget *card, const ListState<Godown> &s) { renderRows(static_cast<RowsCard *>(card), s); });
    auto *page = new TitledPage(
        u"Godowns"_s,
        u"Stores that hold your stock. Pick the store on a sale or purchase; stock without one is in the main store."_s,
        {exportMenu, m_transfer, m_add}, {list}, this);
    fillWithPage(this, u"Godowns"_s, page, [this] { showGodownDialog(std::nullopt); });
    m_cubit.bind(this, &GodownsScreen::render);
    // Gives the Transfer button its first state before loading starts.
    render();
    // The result arrives through the cubit's state, so the task itself is not awaited. Dropping a
    // QCoro task does not cancel it.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

GodownsScreen::~GodownsScreen() = default;

// Moving stock takes a source and a target, so one store leaves the button disabled and two enable
// it. Any status other than success disables it too, even if older items are still in the state.
void GodownsScreen::render()
{
    const ListState<Godown> &s = m_cubit->state();
    m_transfer->setEnabled(s.status == LoadStatus::success && s.items.size() > 1);
}

// The lists run in parallel: position i in each of them belongs to the same store, so every store
// must add exactly one entry to each. Counts and values stay numbers and are not formatted, so
// that they can be ordered by size, with 9 before 10.
void GodownsScreen::renderRows(RowsCard *card, const ListState<Godown> &state)
{
    QStringList keys;
    QStringList searchTexts;
    QVariantList names;
    QVariantList counts;
    QVariantList values;
    for (const Godown &g : state.items) {
        keys << keyOf(g);
        searchTexts << g.name + u" "_s + g.address.value_or(QString());
        names << g.name;
        counts << g.itemCount;
        values << g.stockValue;
    }
    // The row builder may run after the cubit has replaced its state, so it owns its list. QList
    // shares its data, which makes this copy cheap. The index passed to the builder refers to this
    // order.
    const QList<Godown> stores = state.items;
    card->setRows(
        keys, [this, stores](int i, QWidget *) { return rowFor(stores.at(i)); }, searchTexts,
        RowsCard::SortColumns {{u"Name"_s, names}, {u"Items"_s, counts}, {u"Stock value"_s, values}});
}

// Builds one clickable row. The key in its object name and the child names "subtitle", "edit" and
// "delete" let a single part of a given store's row be looked up.
QWidget *GodownsScreen::rowFor(const Godown &godown)
{
    // The click handlers run long after this call, when the reference may no longer be valid, so
    // they capture this copy.
    const Godown store = godown;
    auto *row = new ClickRow([this, store] { showStoreStock(store); });
    row->setObjectName(u"godown:"_s + keyOf(godown));
    row->setAccessibleName(godown.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 8, 8);
    auto *icon = new QLabel(row);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    // The colour is painted into the pixmap, so the picture has to be made again when the theme
    // changes.
    followTheme(icon, [icon, name = godown.id ? u"warehouse"_s : u"storefront"_s] {
        const QColor primary = AppColors::primary();
        icon->setPixmap(AppIcons::named(name, primary).pixmap(20, 20));
    });
    AppSurface::set(icon, AppSurface::Kind::tintIcon);
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(godown.name, row);
    AppText::setRole(name, AppText::Role::strong);
    auto *subtitle = new QLabel(subtitleOf(godown), row);
    subtitle->setObjectName(u"subtitle"_s);
    AppText::setRole(subtitle, AppText::Role::muted);
    texts->addWidget(name);
    texts->addWidget(subtitle);
    // The stretch gives the texts all spare width, which keeps the buttons at the right edge.
    layout->addLayout(texts, 1);
    // The main store gets no buttons: deleteGodown() needs an id, and saving with an unset id is
    // the same call the add dialog makes.
    if (godown.id) {
        auto *edit = new QToolButton(row);
        edit->setObjectName(u"edit"_s);
        edit->setIcon(AppIcons::named(u"edit"_s));
        edit->setToolTip(u"Edit"_s);
        edit->setAccessibleName(u"Edit "_s + godown.name);
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this, [this, store] { showGodownDialog(store); });
        auto *remove = new QToolButton(row);
        remove->setObjectName(u"delete"_s);
        remove->setIcon(AppIcons::named(u"delete"_s));
        remove->setToolTip(u"Delete"_s);
        remove->setAccessibleName(u"Delete "_s + godown.name);
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, store] { deleteGodown(store); });
        layout->addWidget(edit);
        layout->addWidget(remove);
    }
    return row;
}

// Cells must follow the order of the headers. Numbers are passed raw and not through money(), and
// an absent address becomes an invalid QVariant instead of an empty string. Rows come in the
// cubit's order, whatever column the card is sorted by.
TableExport GodownsScreen::exportRows() const
{
    TableExport data;
    data.title = u"Godowns"_s;
    data.headers = {u"Godown"_s, u"Address"_s, u"Items"_s, u"Stock value"_s};
    for (const Godown &g : m_cubit->state().items)
        data.rows << QVariantList {g.name, g.address ? QVariant(*g.address) : QVariant(), g.itemCount,
                                   g.stockValue};
    return data;
}

// Serves both adding and editing. Without a store the boxes start empty and the id stays unset;
// with one, its name and address are filled in and its id goes along with the save.
void GodownsScreen::showGodownDialog(const std::optional<Godown> &godown)
{
    auto *name = new QLineEdit;
    name->setObjectName(u"godownName"_s);
    name->setPlaceholderText(u"e.g. Warehouse, Shop Floor"_s);
    QWidget *nameBox = dialogField(u"Godown Name *"_s, name);
    // Only the name is required; a blank address is passed on as an empty string.
    FieldValidator::attach(name, Validators::required(u"Name"_s));
    auto *address = new QLineEdit;
    address->setObjectName(u"godownAddress"_s);
    QWidget *addressBox = dialogField(u"Address"_s, address);
    if (godown) {
        name->setText(godown->name);
        address->setText(godown->address.value_or(QString()));
    }
    // The fields are created before the dialog so that this builder and the save action below
    // share them. The callback argument is unnamed because the form has no use for it.
    auto build = [nameBox, addressBox, name](std::function<void()>) {
        name->setFocus();
        return QList<QWidget *> {nameBox, addressBox};
    };
    ItemsRepository *repo = m_repository;
    const std::optional<QString> id = godown ? godown->id : std::nullopt;
    // Reads the boxes when the action runs, not when the dialog opens, so it gets what the user
    // typed, with outer spaces trimmed. The fields must still exist at that moment.
    auto action = [repo, id, name, address] {
        return saveStore(repo, id, name->text().trimmed(), address->text().trimmed());
    };
    showSubmitDialog<QList<Godown>>(this, godown ? u"Edit Godown"_s : u"Add Godown"_s, build, action);
}

// Fetches first and opens a dialog only on success; a failure shows the message and nothing else.
// For the main store the unset id is passed on as it is.
void GodownsScreen::showStoreStock(const Godown &godown)
{
    // The screen can be destroyed while the request is under way. The QPointer then turns null and
    // the reply is dropped. The title is copied because the store reference may not last that long
    // either.
    QPointer<GodownsScreen> self(this);
    const QString title = godown.name;
    QCoro::connect(attempt(m_repository->godownStock(godown.id)), this,
                   [self, title](const ApiResult<QList<GodownStock>> &stock) {
                       if (!self)
                           return;
                       if (!stock) {
                           showError(self, stock.message());
                           return;
                       }
                       auto *dialog = new QDialog(self);
                       dialog->setWindowTitle(title);
                       dialog->setFixedSize(460, 380);
                       auto *layout = new QVBoxLayout(dialog);
                       auto *heading = new QLabel(title, dialog);
                       AppText::setRole(heading, AppText::Role::title);
                       layout->addWidget(heading);
                       if (stock->isEmpty()) {
                           layout->addWidget(new QLabel(u"Nothing in stock here."_s, dialog), 1);
                       } else {
                           // The dialog has a fixed size, so a long list has to scroll inside it.
                           // A resizable widget lets the body take the full width, which puts the
                           // quantities at the right.
                           auto *scroll = new QScrollArea(dialog);
                           scroll->setWidgetResizable(true);
                           scroll->setFrameShape(QFrame::NoFrame);
                           auto *body = new QWidget;
                           auto *rows = new QVBoxLayout(body);
                           for (const GodownStock &line : stock.value()) {
                               auto *row = new QHBoxLayout;
                               auto *texts = new QVBoxLayout;
                               texts->addWidget(new QLabel(line.name, body));
                               auto *value = new QLabel(money(line.value), body);
                               AppText::setRole(value, AppText::Role::muted);
                               texts->addWidget(value);
                               row->addLayout(texts, 1);
                               auto *quantity = new QLabel(
                                   qty(line.quantity) + u" "_s + line.unit.value_or(QString()), body);
                               quantity->setObjectName(u"quantity"_s);
                               AppText::setRole(quantity, AppText::Role::strong);
                               row->addWidget(quantity);
                               rows->addLayout(row);
                           }
                           // Takes up the spare height, so a few lines stay together at the top
                           // instead of spreading out.
                           rows->addStretch();
                           scroll->setWidget(body);
                           layout->addWidget(scroll, 1);
                       }
                       auto *close = new QPushButton(u"Close"_s, dialog);
                       AppButtons::apply(close, AppButtons::Style::text);
                       QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
                       layout->addWidget(close, 0, Qt::AlignRight);
                       openDialog(dialog, self);
                       // Comes after the dialog is opened, so that the keyboard starts on Close.
                       close->setFocus();
                   });
}

// Does nothing for the main store, which has no id. Otherwise it asks first, and only the
// confirmed callback starts the deletion.
void GodownsScreen::deleteGodown(const Godown &godown)
{
    if (!godown.id)
        return;
    ItemsRepository *repo = m_repository;
    const QString id = *godown.id;
    // The question can stay open while the screen goes away. The weak pointer does not keep the
    // cubit alive; if it is gone by the time the user agrees, lock() gives null and no deletion is
    // started. The id is copied for the same reason.
    std::weak_ptr<ListCubit<Godown>> weak = m_cubit.shared();
    confirmDelete(this, u"Delete \""_s + godown.name + u"\"? It must be empty."_s, u"Delete godown"_s,
                  [weak, repo, id] {
                      if (auto cubit = weak.lock()) {
                          auto task = cubit->run([repo, id] { return repo->deleteGodown(id); });
                          Q_UNUSED(task);
                      }
                  });
}

// The rule about two stores lives in the button's enabled state, set by render(). Testing it here
// applies the rule to calls that do not come from a click as well, so the dialog is not opened
// with fewer than two stores.
void GodownsScreen::transfer()
{
    if (!m_transfer->isEnabled())
        return;
    showTransferDialog(this, *m_repository, m_cubit->state().items);
}

} // namespace orvane

#include "moc_godowns_screen.cpp"
