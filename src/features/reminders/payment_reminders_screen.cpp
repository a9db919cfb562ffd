/*
 * Shows the overdue customers of one firm on a stack of two pages, one for reminders switched off
 * and one with the list. A ListCubit loads the reminders and reloads on invoice, payment and firm
 * changes; render() picks the page and writes the subtitle, while the list view passes each state
 * to renderRows. That hands the card sort and search data for all customers and a callback to
 * rowFor, which builds a single row with its message and buttons.
 */
#include "features/reminders/payment_reminders_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "data/models/money.h"
#include "data/repositories/utilities_repository.h"
#include "features/reminders/reminder_texts.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/list_cubit_view.h"
#include "shared/list_row.h"
#include "shared/rows_card.h"
#include "shared/titled_page.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

// m_deps is declared before m_cubit and so is filled first; the holder's loader and change bus are
// taken from it. The loader keeps a pointer to the repository itself, which must outlive the
// screen.
PaymentRemindersScreen::PaymentRemindersScreen(Deps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_cubit(std::make_shared<ListCubit<PaymentReminder>>(
          [repo = &m_deps.utilities] { return repo->paymentReminders(); }, &m_deps.bus,
          QSet<DataTopic> {DataTopic::invoices, DataTopic::payments, DataTopic::firm}))
{
    setObjectName(u"paymentRemindersScreen"_s);
    m_pages = new QStackedLayout(this);

    // Switched off: one card that leads to the settings.
    auto *offCard = new EmptyState(
        AppIcons::named(u"notifications_off"_s), u"Payment reminders are switched off"_s,
        u"Turn them on under Settings › Party."_s, EmptyState::Action {u"Open Settings"_s, [this] {
                                                                           if (m_deps.go)
                                                                               m_deps.go(u"/settings"_s);
                                                                       }});
    offCard->setFixedHeight(260);
    m_off = new TitledPage(u"Payment Reminders"_s, std::nullopt, {}, {offCard});
    m_pages->addWidget(m_off);

    // Both callbacks read at the time of the export, so it covers the whole list as loaded then,
    // not just the rows on the page shown.
    auto *exportMenu = new ExportMenu([this] { return paymentExport(m_cubit->state().items); },
                                      m_deps.dialogs, [this] { return firmName(); });
    // The static_cast holds because the lambda before it makes the content a RowsCard. That card
    // is passed on directly, so renderRows does not need m_list here.
    auto *list = m_list = new ListCubitView<PaymentReminder>(
        m_cubit.shared(),
        [](const ListState<PaymentReminder> &) {
            return new RowsCard({}, [] {
                return new EmptyState(AppIcons::named(u"thumb_up"_s), u"Nothing overdue"_s,
                                      u"No customer has an invoice past its due date."_s);
            });
        },
        [this](QWidget *content, const ListState<PaymentReminder> &s) {
            renderRows(static_cast<RowsCard *>(content), s);
        });
    // The blank subtitle is a placeholder; render() writes the real text into the label looked up
    // by name below.
    auto *page = new TitledPage(u"Payment Reminders"_s, u" "_s, {exportMenu}, {list});
    m_subtitle = page->findChild<QLabel *>(u"pageSubtitle"_s);
    m_on = new KeyboardScope(u"Payment Reminders"_s, {}, page);
    m_pages->addWidget(m_on);

    m_cubit.bind(this, &PaymentRemindersScreen::render);
    if (m_deps.firm)
        connect(m_deps.firm.get(), &HolderBase::changed, this, &PaymentRemindersScreen::render);
    // The firm's name comes from the signed-in user and is part of each row's message, so a
    // session change has to rebuild the rows, though the reminders stay the same. Before a
    // successful load there are no rows to refresh.
    if (m_deps.session)
        connect(m_deps.session.get(), &HolderBase::changed, this, [this] {
            if (m_cubit->state().status == LoadStatus::success)
                renderRows(nullptr, m_cubit->state());
        });
    render();
    // Loads whichever page is shown, as render() starts no load when reminders are switched on
    // later. The task itself is not needed: the result arrives through the holder's state.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

PaymentRemindersScreen::~PaymentRemindersScreen() = default;

// Empty without a session or a signed-in user.
QString PaymentRemindersScreen::firmName() const
{
    const AppUser *user = m_deps.session ? m_deps.session->state().currentUser() : nullptr;
    return user ? user->firmName : QString();
}

bool PaymentRemindersScreen::showsSwitchedOff() const
{
    return m_pages->currentWidget() == m_off;
}

QString PaymentRemindersScreen::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

// Runs on each change of the list or the firm's settings. It leaves the rows alone, which come
// through the list view.
void PaymentRemindersScreen::render()
{
    const FirmSettings settings = settingsOf(m_deps.firm.get());
    // An absent value, not 0, means switched off: with 0 days the list is still shown.
    if (!settings.paymentReminderDays) {
        m_pages->setCurrentWidget(m_off);
        return;
    }
    m_pages->setCurrentWidget(m_on);
    double total = 0;
    for (const PaymentReminder &r : m_cubit->state().items)
        total += r.overdueAmount;
    // Rounded once, after the loop, since adding doubles leaves tails such as 0.1 + 0.2 =
    // 0.30000000000000004.
    if (m_subtitle)
        m_subtitle->setText(paymentRemindersSubtitle(settings.dueDatesEnabled, *settings.paymentReminderDays,
                                                     roundMoney(total)));
}

void PaymentRemindersScreen::renderRows(RowsCard *card, const ListState<PaymentReminder> &state)
{
    // A null card means "the one now shown". The view may hold other content or none, and then
    // there is nothing to fill.
    if (!card) {
        card = qobject_cast<RowsCard *>(m_list->content());
        if (!card)
            return;
    }
    // These lists run in parallel: entry i of each belongs to customer i of state.items. A new
    // column must be filled in the same pass, without skipping a customer, or sorting and
    // searching would pick the wrong rows.
    QStringList keys, searchTexts;
    QVariantList overdue, names, days;
    for (const PaymentReminder &r : state.items) {
        keys << r.partyId;
        searchTexts << r.name + u" "_s + r.phone.value_or(QString());
        overdue << r.overdueAmount;
        names << r.name;
        days << r.daysOverdue;
    }
    // The row callback keeps its own copy, because it is called later, when the holder may have a
    // newer list in which index i is another customer. QList shares its data, so the copy is
    // cheap.
    const QList<PaymentReminder> rows = state.items;
    // A firm may list tens of thousands of customers: only the rows of the page shown are built.
    card->setRowsOnDemand(
        keys, [this, rows](int i, QWidget *) { return rowFor(rows.at(i)); }, searchTexts,
        RowsCard::SortColumns {
            {u"Overdue amount"_s, overdue}, {u"Customer"_s, names}, {u"Days overdue"_s, days}});
}

QWidget *PaymentRemindersScreen::rowFor(const PaymentReminder &r)
{
    auto *amounts = new QWidget;
    auto *column = new QVBoxLayout(amounts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *overdue = new QLabel(money(r.overdueAmount), amounts);
    overdue->setObjectName(u"overdue"_s);
    overdue->setAlignment(Qt::AlignRight);
    AppText::setRoles(overdue, {AppText::Role::negative, AppText::Role::bold});
    column->addWidget(overdue);
    // Only for a balance that differs from the overdue amount: with 3,000 overdue of 5,000, the
    // second line names the 5,000.
    if (const std::optional<QString> owed = owedLine(r)) {
        auto *line = new QLabel(*owed, amounts);
        line->setObjectName(u"owed"_s);
        line->setAlignment(Qt::AlignRight);
        AppText::setRoles(line, {AppText::Role::muted, AppText::Role::small});
        column->addWidget(line);
    }
    // Composed once per row, so WhatsApp, the clipboard and the app's own sending all carry the
    // same text.
    const QString message = paymentMessage(r, firmName());
    QList<QWidget *> actions = messageActions(this, m_deps.links, m_deps.clipboard, r.phone, message);
    if (m_deps.sendReminder) {
        auto *send = new QPushButton(AppIcons::named(u"send"_s), u"Send reminder from the app"_s);
        send->setObjectName(u"sendReminder"_s);
        send->setAccessibleName(u"Send reminder from the app to "_s + r.name);
        AppButtons::apply(send, AppButtons::Style::text);
        // Captures copies, since r refers to an entry of a list that may be replaced before the
        // click.
        connect(send, &QPushButton::clicked, this,
                [this, r, message] { m_deps.sendReminder(this, r, message); });
        actions << send;
    }
    if (m_deps.recordPayment) {
        auto *record = new QPushButton(AppIcons::named(u"payments"_s), u"Record payment"_s);
        record->setObjectName(u"recordPayment"_s);
        record->setAccessibleName(u"Record payment from "_s + r.name);
        AppButtons::apply(record, AppButtons::Style::text);
        const QString partyId = r.partyId;
        connect(record, &QPushButton::clicked, this,
                [this, partyId] { m_deps.recordPayment(this, partyId); });
        actions << record;
    }
    auto *row = new ListRow(nullptr, r.name, paymentRowSubtitle(r), amounts, actions);
    // The party id keeps the object name distinct where two customers share a name.
    row->setObjectName(u"reminder:"_s + r.partyId);
    row->setAccessibleName(r.name);
    return row;
}

} // namespace orvane

#include "moc_payment_reminders_screen.cpp"
