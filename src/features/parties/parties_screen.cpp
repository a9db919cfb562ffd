/*
 * Shows the parties as a list beside the chosen party's detail, or as two pages in a narrow
 * window. User actions become events for the bloc, and each state it emits comes back through
 * render, which picks the loading, failure, empty or content view. The content is built once;
 * renderList then refreshes the group choice and replaces the list pane only when what its rows
 * show has changed. A single detail widget serves both layouts, and arrange moves it between them
 * when the width crosses the limit.
 */
#include "features/parties/parties_screen.h"

#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/parties/party_detail.h"
#include "features/parties/party_txn_route.h"
#include "shared/app_icons.h"
#include "shared/badge_tone.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/elided_label.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/paged_list_pane.h"
#include "shared/refresh_scope.h"
#include "shared/state_switcher.h"
#include "shared/table_export.h"
#include "shared/table_view_cubit.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QWidget *card(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"card"_s);
    AppSurface::set(box, AppSurface::Kind::smallCard);
    return box;
}

} // namespace

// Builds only the header, the switcher and the keyboard scope; the list and detail wait for the
// first state with parties. The bloc is made from m_services, so that member has to stay declared
// before m_bloc.
PartiesScreen::PartiesScreen(Services services, std::optional<QString> open, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_bloc(std::make_shared<PartiesBloc>(m_services.dialog.parties, m_services.bus, std::move(open)))
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Parties"_s, body);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(
        new ExportMenu([this] { return exportRows(); }, m_services.files, m_services.firmName, this));
    auto *add = new QPushButton(u"Add Party"_s, this);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &PartiesScreen::addParty);
    header->addWidget(add);
    layout->addLayout(header);

    m_switcher = new StateSwitcher(body);
    layout->addWidget(m_switcher, 1);
    // The new-record key (Ctrl+N unless the user chose another) adds a party, as the button does; the edit
    // keys open the chosen party, as its edit button does; the payment key records a payment with the chosen
    // party, as its payment buttons do.
    const auto editChosen = [this] {
        // The party is looked up when the key is pressed, so it is the one chosen then.
        if (const std::optional<Party> party = m_bloc->state().selected())
            editParty(*party);
    };
    KeyboardScope::Handlers keys {{AppCommand::newRecord,
                                   [this] {
                                       addParty();
                                   }},
                                  {AppCommand::edit, editChosen},
                                  {AppCommand::editSelected, editChosen}};
    // Without the payment service the key gets no handler at all.
    if (m_services.payment)
        keys.insert(AppCommand::payment, [this] { paymentForSelected(); });
    auto *scope = new KeyboardScope(u"Parties"_s, std::move(keys), body, this);
    scope->setAvailableWhen({AppCommand::payment, AppCommand::edit, AppCommand::editSelected},
                            [this] { return m_bloc->state().selected().has_value(); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);
    // Bound before the first request, so that no state it brings is missed; the direct call below
    // shows the present state without waiting for another one.
    m_bloc.bind(this, &PartiesScreen::render);
    m_bloc->add(PartiesRequested {});
    render(m_bloc->state());
}

PartiesScreen::~PartiesScreen() = default;

void PartiesScreen::paymentForSelected()
{
    const std::optional<Party> party = m_bloc->state().selected();
    if (!party || !m_services.payment)
        return;
    // Money comes in from a party that owes and goes out to one that is owed; where only one direction is
    // offered, that one.
    QStringList order {u"in"_s, u"out"_s};
    // With a balance of -250 the order becomes out, in. If only "in" is offered, "out" is passed
    // over and a payment in opens. A balance of 0 keeps "in" first.
    if (party->balance < 0)
        std::reverse(order.begin(), order.end());
    for (const QString &type : order) {
        if (m_services.paymentTypes.contains(type)) {
            m_services.payment(this, type, party->id, std::nullopt);
            return;
        }
    }
}

// The three views without content are for an empty list only. While parties are held, a reload or
// a failed one falls through to the content and leaves the list usable.
void PartiesScreen::render(const PartiesState &s)
{
    const bool loading = s.status == LoadStatus::initial || s.status == LoadStatus::loading;
    if (loading && s.parties.isEmpty()) {
        // An unchanged key means the view is already up; making it anew on each state would
        // restart it.
        if (m_switcher->key() != u"loading"_s)
            m_switcher->show(u"loading"_s, new LoadingView);
        return;
    }
    if (s.status == LoadStatus::failure && s.parties.isEmpty()) {
        // The retry callback holds the bloc weakly, so a view still waiting to be removed cannot
        // keep it alive. This view is rebuilt each time because its message can differ.
        std::weak_ptr<PartiesBloc> weak = m_bloc.shared();
        m_switcher->show(u"failure"_s, new ErrorRetry(s.error.value_or(QString()), [weak] {
                             if (auto bloc = weak.lock())
                                 bloc->add(PartiesRequested {});
                         }));
        return;
    }
    if (s.parties.isEmpty()) {
        if (m_switcher->key() != u"empty"_s) {
            auto *box = card(nullptr);
            auto *boxLayout = new QVBoxLayout(box);
            boxLayout->addWidget(
                new EmptyState(AppIcons::named(u"people"_s), u"No parties yet"_s,
                               u"Add your customers and suppliers to start tracking what they owe."_s));
            auto *first = new QPushButton(u"Add Your First Party"_s, box);
            AppButtons::apply(first, AppButtons::Style::filled);
            connect(first, &QPushButton::clicked, this, &PartiesScreen::addParty);
            boxLayout->addWidget(first, 0, Qt::AlignCenter);
            m_switcher->show(u"empty"_s, box);
        }
        return;
    }
    // Built once and put back later through showKept, because m_search, m_group, m_detail and the
    // rest point into it and must stay valid.
    if (!m_content)
        m_content = buildContent();
    if (m_switcher->key() != u"content"_s)
        m_switcher->showKept(u"content"_s, m_content);
    renderList(s);
    // The tapped party of the narrow page was deleted: the page closes after this frame.
    if (m_tappedId && s.status == LoadStatus::success) {
        bool present = false;
        // Looked for among all parties, not the visible ones, so a filter that hides the party
        // does not close its page.
        for (const Party &party : s.parties)
            present = present || party.id == *m_tappedId;
        if (!present) {
            QPointer<PartiesScreen> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) {
                    self->m_tappedId.reset();
                    self->m_pages->setCurrentIndex(0);
                }
            });
        }
    }
    // The name in the state wins, so a renamed party shows its new name; the tapped name fills in
    // when the state has no selected party.
    if (m_narrowTitle) {
        const std::optional<Party> selected = s.selected();
        m_narrowTitle->setText(selected ? selected->name : m_tappedName);
    }
}

// Makes two stacked pages: index 0 is the list with the detail slot, index 1 the single party's
// page. The detail starts in the slot of page 0. arrange comes last because it uses all of these
// widgets and fills the list for the first time.
QWidget *PartiesScreen::buildContent()
{
    m_pages = new QStackedWidget(this);
    m_split = new QWidget;
    auto *splitLayout = new QHBoxLayout(m_split);
    splitLayout->setContentsMargins(0, 0, 0, 0);

    m_listCard = card(m_split);
    auto *listLayout = new QVBoxLayout(m_listCard);
    m_search = new QLineEdit(m_listCard);
    m_search->setPlaceholderText(u"Search party name or phone"_s);
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(u"Search party name or phone"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_bloc->add(PartiesSearchChanged {text}); });
    // Lets eventFilter see the Down key before the search box does.
    m_search->installEventFilter(this);
    listLayout->addWidget(m_search);
    m_groupRow = new QWidget(m_listCard);
    auto *groupLayout = new QHBoxLayout(m_groupRow);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    auto *groupCaption = new QLabel(u"Group"_s, m_groupRow);
    m_group = new QComboBox(m_groupRow);
    m_group->setAccessibleName(u"Group"_s);
    groupCaption->setBuddy(m_group);
    groupLayout->addWidget(groupCaption);
    groupLayout->addWidget(m_group, 1);
    // `activated` comes only from a choice by the user, so setting the index in renderList sends
    // no event back to the bloc.
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        // "All parties" carries no data, so its variant is invalid and becomes "no group".
        const QVariant id = m_group->itemData(index);
        m_bloc->add(
            PartiesGroupChanged {id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt});
    });
    listLayout->addWidget(m_groupRow);
    m_paneSlot = new QWidget(m_listCard);
    auto *paneLayout = new QVBoxLayout(m_paneSlot);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_paneSlot, 1);
    splitLayout->addWidget(m_listCard);

    m_detailSlot = new QWidget(m_split);
    auto *detailLayout = new QVBoxLayout(m_detailSlot);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    splitLayout->addWidget(m_detailSlot, 1);

    m_detail = new PartyDetail(
        m_bloc.shared(),
        PartyDetail::Actions {[this](const Party &party) { editParty(party); },
                              [this](const PartyTxn &txn) { openTransaction(txn); },
                              m_services.payment
                                  ? std::function([this](const Party &party, const QString &type) {
                                        m_services.payment(this, type, party.id, std::nullopt);
                                    })
                                  : nullptr,
                              m_services.paymentTypes},
        m_detailSlot);
    detailLayout->addWidget(m_detail);

    m_narrowPage = new QWidget;
    auto *narrowLayout = new QVBoxLayout(m_narrowPage);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    auto *narrowHeader = new QHBoxLayout;
    auto *back = new QPushButton(u"← Back"_s, m_narrowPage);
    AppButtons::apply(back, AppButtons::Style::text);
    // Only the page is left; the party stays selected in the bloc.
    connect(back, &QPushButton::clicked, this, [this] {
        m_tappedId.reset();
        m_pages->setCurrentIndex(0);
    });
    m_narrowTitle = new QLabel(m_narrowPage);
    AppText::setRole(m_narrowTitle, AppText::Role::heading);
    narrowHeader->addWidget(back);
    narrowHeader->addWidget(m_narrowTitle, 1);
    narrowLayout->addLayout(narrowHeader);

    m_pages->addWidget(m_split);
    m_pages->addWidget(m_narrowPage);
    arrange();
    return m_pages;
}

bool PartiesScreen::showsPartyPage() const
{
    // Before the content is built there are no pages, and the answer is false.
    return m_pages && m_pages->currentIndex() == 1;
}

QString PartiesScreen::partyPageTitle() const
{
    return m_narrowTitle ? m_narrowTitle->text() : QString();
}

bool PartiesScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the search box goes to the chosen party's row when it is shown, else to the first.
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_pane && m_pane->focusCurrentRow())
        return true;
    // On a wide window the row the keys walk to is the chosen one: the detail follows the focus ring.
    if (event->type() == QEvent::FocusIn && m_wide && m_pane) {
        // Rows install this filter on themselves in rowFor and carry their id as a property. The
        // ancestor check ignores rows of a pane already replaced, and the id check avoids
        // selecting the same party twice. The selection that follows recolours the rows in place,
        // so the focus is not lost.
        auto *row = qobject_cast<QPushButton *>(watched);
        const QString id = row ? row->property("partyId").toString() : QString();
        if (!id.isEmpty() && m_pane->isAncestorOf(row) && m_bloc->state().selectedId != id)
            m_bloc->add(PartySelected {id});
    }
    return QWidget::eventFilter(watched, event);
}

void PartiesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first resize can come before any party is loaded, when there is nothing to arrange.
    if (m_pages)
        arrange();
}

// Switches between the two layouts and does nothing when the present one already fits, as this
// runs on every resize.
void PartiesScreen::arrange()
{
    // Beside the detail the list has its own width, also when the screen is wide from the start.
    constexpr int listWidth = 320;
    const bool wide = isWide(this);
    // m_wide starts as true and the detail starts in its slot, so on a wide first call only the
    // width check fails: the maximum is still Qt's default, not 320. That lets the call go on and
    // set the width.
    if (wide == m_wide && m_detail->parentWidget() == (wide ? m_detailSlot : m_narrowPage)
        && (!wide || m_listCard->maximumWidth() == listWidth))
        return;
    m_wide = wide;
    if (wide) {
        m_listCard->setFixedWidth(listWidth);
        // Adding the detail to a layout also makes that layout's widget its parent, which the
        // check above relies on.
        m_detailSlot->layout()->addWidget(m_detail);
        m_detailSlot->show();
        m_pages->setCurrentIndex(0);
        // The wide layout has no separate party page, so a later return to narrow starts at the
        // list.
        m_tappedId.reset();
    } else {
        // setFixedWidth set both limits to 320, so both must be released here.
        m_listCard->setMinimumWidth(0);
        m_listCard->setMaximumWidth(QWIDGETSIZE_MAX);
        m_narrowPage->layout()->addWidget(m_detail);
        m_detailSlot->hide();
    }
    // Each visible party adds a line to the key, so an empty one differs from that of any pane
    // with rows and forces new rows.
    m_paneKey.clear(); // the highlight of the selected row follows the layout
    renderList(m_bloc->state());
}

// Brings the group box and the list pane in line with the state. Called from render and from
// arrange, it must cope with being run twice for the same state.
void PartiesScreen::renderList(const PartiesState &s)
{
    if (!m_pane && !m_paneSlot)
        return;
    // The group choice: all parties, then each group met among the parties, in that order.
    QList<std::pair<QString, QString>> groups;
    QStringList seen;
    for (const Party &party : s.parties) {
        if (party.groupId && !seen.contains(*party.groupId)) {
            seen << *party.groupId;
            // A group without a name is shown by its id.
            groups.append({*party.groupId, party.groupName.value_or(*party.groupId)});
        }
    }
    m_groupRow->setVisible(!groups.isEmpty());
    {
        const QSignalBlocker block(m_group);
        // The extra one is "All parties": two groups make three items. With an equal count the
        // items are rewritten in place, which keeps the box from being emptied on each state.
        if (m_group->count() != groups.size() + 1) {
            m_group->clear();
            m_group->addItem(u"All parties"_s);
            for (const auto &[id, name] : groups)
                m_group->addItem(name, id);
        } else {
            for (int i = 0; i < groups.size(); ++i) {
                m_group->setItemText(i + 1, groups.at(i).second);
                m_group->setItemData(i + 1, groups.at(i).first);
            }
        }
        // findData gives -1 for a group that no party has; the maximum below turns it into item 0.
        const int index = s.groupId ? m_group->findData(*s.groupId) : 0;
        m_group->setCurrentIndex(std::max(index, 0));
    }

    const QList<Party> shown = s.visible();
    // In the narrow layout no row is marked, since the chosen party has a page of its own.
    const QString chosen = m_wide ? s.selectedId.value_or(QString()) : QString();
    QString key;
    // The key holds just what a row shows, so a changed phone number does not rebuild the pane.
    // Balances are written with 17 digits because the default six would give 1234567 and 1234568
    // the same text, 1.23457e+06, and the old amount would stay.
    for (const Party &party : shown)
        key += u'\n' + party.id + u'\t' + party.name + u'\t' + QString::number(party.balance, 'g', 17);
    if (m_pane && key == m_paneKey) {
        // Only the choice moved: the rows stay, and the focus with them.
        if (chosen != m_paneChosen) {
            m_paneChosen = chosen;
            for (QPushButton *row : m_pane->findChildren<QPushButton *>()) {
                // The pane's buttons without this property are not party rows and are left alone.
                const QString id = row->property("partyId").toString();
                if (!id.isEmpty())
                    AppSurface::set(row,
                                    !chosen.isEmpty() && id == chosen ? AppSurface::Kind::chosenRow
                                                                      : AppSurface::Kind::none);
            }
            // The index counts in the order the parties were given to the pane, not as sorted on
            // screen. It is -1 when the choice is empty or filtered out.
            if (const int index = int(m_paneIds.indexOf(chosen)); index >= 0)
                m_pane->setCurrentRecord(index);
        }
        return;
    }
    m_paneKey = key;
    m_paneChosen = chosen;
    m_paneIds.clear();
    for (const Party &party : shown)
        m_paneIds << party.id;

    // A new pane for the new records; the sort and page of the old one carry over.
    std::optional<int> sortColumn;
    bool ascending = true;
    int page = 0;
    bool hadFocus = false;
    if (m_pane) {
        const TableViewState &view = m_pane->viewState().state();
        sortColumn = view.sortColumn;
        ascending = view.ascending;
        page = view.page;
        // Asked before hiding the pane, because hiding takes the focus away from its rows.
        hadFocus = m_pane->isAncestorOf(QApplication::focusWidget());
        // deleteLater waits for the event loop, so without hiding it the old pane would show next
        // to the new one until then.
        m_pane->hide();
        m_pane->deleteLater();
    }
    const std::optional<QString> selected = m_wide ? s.selectedId : std::nullopt;
    std::weak_ptr<PartiesBloc> weak = m_bloc.shared();
    // Names sort without regard to case. Amounts sort by size alone, as the rows show them: -500
    // ranks above 300.
    m_pane = PagedListPane::create<Party>(
        shown, {u"Party Name"_s, u"Amount"_s},
        {[](const Party &p) { return QVariant(p.name.toLower()); },
         [](const Party &p) {
             return QVariant(std::abs(p.balance));
         }},
        [this, selected](const Party &party) { return rowFor(party, selected == party.id); },
        u"No matching parties"_s, RefreshScope::Action([weak] { return PartyDetail::refresh(weak); }),
        m_paneSlot);
    if (sortColumn) {
        // The order is flipped only if the old pane was descending, and the page is set after both
        // calls so that sorting cannot move it.
        m_pane->viewState().sortBy(*sortColumn);
        if (!ascending)
            m_pane->viewState().flipDirection();
    }
    m_pane->viewState().goTo(page);
    if (const int index = int(m_paneIds.indexOf(chosen)); !chosen.isEmpty() && index >= 0)
        m_pane->setCurrentRecord(index);
    m_paneSlot->layout()->addWidget(m_pane);
    // The new pane's controls come right after the search and the group choice in Tab order, not after the
    // detail that was made before them.
    m_pane->chainAfter(m_group);
    // The row that had the focus goes with the old pane, so keyboard users are put back on a row
    // of the new one.
    if (hadFocus)
        m_pane->focusCurrentRow();
}

// Makes a list row as a flat button. Its partyId property is what eventFilter and the recolouring
// in renderList use to tell which party it stands for.
QWidget *PartiesScreen::rowFor(const Party &party, bool selected)
{
    auto *row = new QPushButton;
    row->setObjectName(u"party:"_s + party.id);
    row->setProperty("partyId", party.id);
    row->installEventFilter(this);
    row->setFlat(true);
    row->setAutoDefault(false);
    row->setAccessibleName(party.name);
    row->setMinimumHeight(40);
    if (selected)
        AppSurface::set(row, AppSurface::Kind::chosenRow);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(8, 4, 8, 4);
    // Cut to the room the row gives it, with the whole name as tooltip.
    auto *name = new ElidedLabel(party.name, row);
    // The amount is shown without its sign; the tone set below is chosen from the signed balance.
    auto *amount = new QLabel(money(std::abs(party.balance)), row);
    AppText::setRoles(amount, {AppText::balanceTone(party.balance), AppText::Role::strong});
    rowLayout->addWidget(name, 1);
    rowLayout->addWidget(amount);
    // Copies for the click handler, which runs long after the reference to the party may have
    // ended.
    const QString id = party.id;
    const QString title = party.name;
    connect(row, &QPushButton::clicked, this, [this, id, title] {
        // Set first, because tapped puts this name in the title of the narrow page.
        m_tappedName = title;
        tapped(id);
    });
    return row;
}

// In both layouts the tap selects the party; in the narrow one it also opens the party's page.
// Remembering the id lets render close that page if the party disappears.
void PartiesScreen::tapped(const QString &id)
{
    m_bloc->add(PartySelected {id});
    if (!m_wide) {
        m_tappedId = id;
        m_narrowTitle->setText(m_tappedName);
        m_pages->setCurrentIndex(1);
    }
}

// Exports what the search and the group filter leave, in the state's order and not the pane's
// sort. The balance keeps its sign here, unlike in the rows. Values must follow the order of the
// headers, and missing ones become empty text.
TableExport PartiesScreen::exportRows() const
{
    TableExport data;
    data.title = u"Parties"_s;
    data.headers = {u"Name"_s, u"Phone"_s, u"GSTIN"_s, u"City"_s, u"Group"_s, u"Balance"_s};
    for (const Party &party : m_bloc->state().visible()) {
        data.rows << QVariantList {party.name,
                                   party.phone.value_or(QString()),
                                   party.gstin.value_or(QString()),
                                   party.city.value_or(QString()),
                                   party.groupName.value_or(QString()),
                                   party.balance};
    }
    return data;
}

void PartiesScreen::openTransaction(const PartyTxn &txn)
{
    // A transaction with a document route never reaches the payment branch, even when no push
    // callback is set. A stored payment is opened by its id, so type and party stay empty.
    // Anything else does nothing.
    if (const std::optional<QString> route = documentRouteOf(txn)) {
        if (m_services.push)
            m_services.push(*route);
    } else if (isPaymentTxn(txn) && m_services.payment)
        m_services.payment(this, QString(), std::nullopt, txn.id);
}

void PartiesScreen::addParty()
{
    showPartyForm(this, m_services.dialog);
}

void PartiesScreen::editParty(const Party &party)
{
    // Passing the party is the only difference from addParty; both use the same form.
    showPartyForm(this, m_services.dialog, party);
}

} // namespace orvane

#include "moc_parties_screen.cpp"
