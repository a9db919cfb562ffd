/*
 * Draws the home page from the cubit's state, the signed-in user and the firm's settings. A change
 * in any of the three runs render(), which shows a waiting view until a first summary arrives,
 * then builds the page and fills it. The cards are made again only when their kinds change or one
 * has been destroyed; otherwise they get new figures in place. Column layout is a separate step,
 * run after new cards are made and on each resize.
 */
#include "features/dashboard/dashboard_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "data/repositories/dashboard_repository.h"
#include "features/dashboard/dashboard_layout.h"
#include "features/dashboard/sales_card.h"
#include "features/dashboard/stat_card.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/format.h"
#include "shared/pull_to_refresh.h"
#include "shared/state_switcher.h"
#include "shared/waiting_view.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

DashboardScreen::DashboardScreen(DashboardRepository &repository, ChangeBus &bus,
                                 std::shared_ptr<AuthBloc> session, std::shared_ptr<FirmCubit> firm, Go go,
                                 QWidget *parent)
    : DashboardScreen(std::make_shared<DashboardCubit>(repository, bus), std::move(session), std::move(firm),
                      std::move(go), parent)
{ }

DashboardScreen::DashboardScreen(std::shared_ptr<DashboardCubit> cubit, std::shared_ptr<AuthBloc> session,
                                 std::shared_ptr<FirmCubit> firm, Go go, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_session(std::move(session))
    , m_firm(std::move(firm))
    , m_go(std::move(go))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_switcher = new StateSwitcher;
    // The new-record key starts a new sale here, as the app bar's "Add Sale" does.
    auto *scope = new KeyboardScope(QStringLiteral("Dashboard"),
                                    {{AppCommand::refresh,
                                      [this] {
                                          m_cubit->load();
                                      }},
                                     {AppCommand::newRecord,
                                      [this] {
                                          const QString sale = QStringLiteral("/sale-invoices/new");
                                          if (m_push)
                                              m_push(sale);
                                          else if (m_go)
                                              m_go(sale);
                                      }}},
                                    m_switcher, this);
    column->addWidget(scope);
    // Bound before load() is called below, so no state that the load emits is missed.
    m_cubit.bind(this, &DashboardScreen::render);
    if (m_session)
        connect(m_session.get(), &HolderBase::changed, this, &DashboardScreen::render);
    if (m_firm)
        connect(m_firm.get(), &HolderBase::changed, this, &DashboardScreen::render);
    // Draws the state the cubit already has, which may hold a summary when the cubit was made
    // elsewhere, and only then asks for fresh figures.
    render();
    m_cubit->load();
}

QList<StatCard *> DashboardScreen::cards() const
{
    QList<StatCard *> out;
    for (const auto &card : m_cards) {
        // The pointers turn null when a card is destroyed, so this list can be shorter than
        // m_cards; render() uses that to notice a lost card.
        if (card)
            out.append(card);
    }
    return out;
}

// Makes the scrolling page once, on the first summary. The grid stays empty here: render() creates
// the cards and layoutCards() places them.
void DashboardScreen::build()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    column->addLayout(m_grid);
    m_sales = new SalesCard(inner);
    column->addWidget(m_sales);
    column->addStretch(1);
    scroll->setWidget(inner);
    // The callback holds a share of the cubit and not the screen, so a refresh still running does
    // not depend on this widget.
    auto cubit = m_cubit.shared();
    m_content = new PullToRefresh(scroll, [cubit]() { return cubit->load(); });
    m_switcher->showKept(QStringLiteral("content"), m_content);
}

void DashboardScreen::render()
{
    const DashboardState &s = m_cubit->state();
    // Only a missing summary leads to the waiting view. Once the state holds one, a reload or a
    // failure that keeps it leaves the figures on the page.
    if (!s.summary) {
        showWaiting(*m_switcher, s.status, s.error, [cubit = m_cubit.shared()] { cubit->load(); });
        return;
    }
    if (!m_content)
        build();
    else if (m_switcher->key() != QLatin1String("content"))
        m_switcher->showKept(QStringLiteral("content"), m_content);

    const DashboardSummary &d = *s.summary;
    // Without a session or a signed-in user the page is drawn as for someone who is not a
    // salesman, so cash in hand is included.
    const AppUser *user = m_session ? m_session->state().currentUser() : nullptr;
    const bool salesman = user && user->isSalesman();
    const bool stock = settingsOf(m_firm.get()).stockMaintenance;

    struct Figures
    {
        QString value, subtitle;
    };
    // Holds the summary by reference, so it must not be kept beyond this call of render().
    const auto figuresOf = [&d](DashboardCard kind) -> Figures {
        switch (kind) {
        case DashboardCard::receivable:
            return {money(d.receivable), partiesSubtitle(true, d.receivableParties)};
        case DashboardCard::payable:
            return {money(d.payable), partiesSubtitle(false, d.payableParties)};
        case DashboardCard::cashInHand:
            return {money(d.cashInHand), QStringLiteral("Bank balance: ") + money(d.bankBalance)};
        case DashboardCard::lowStock:
            return {numText(d.lowStockItems),
                    d.lowStockItems == 0 ? QStringLiteral("All items are above their minimum stock.")
                                         : QStringLiteral("Items at or below minimum stock")};
        }
        return {};
    };
    const QList<DashboardCard> kinds = dashboardCards(salesman, stock);
    QList<int> kindIds;
    for (DashboardCard kind : kinds)
        kindIds.append(static_cast<int>(kind));
    // Needs the same kinds in the same order and every card still alive. On the first run m_kinds
    // is empty while at least two kinds are wanted, so the cards are always created then.
    if (kindIds == m_kinds && cards().size() == m_cards.size()) {
        // The same cards: new figures in place, so focus and layout stay.
        for (int i = 0; i < kinds.size(); ++i) {
            const Figures f = figuresOf(kinds[i]);
            m_cards[i]->setFigures(f.value, f.subtitle);
        }
        m_sales->setSummary(d);
        return;
    }
    for (const auto &card : std::as_const(m_cards)) {
        if (card) {
            // Hidden at once, because deleteLater() leaves the card on the page until control is
            // back in the event loop.
            card->hide();
            card->deleteLater();
        }
    }
    m_cards.clear();
    m_kinds = kindIds;
    // The path is kept as a bare pointer until the card is tapped, so pass only string literals.
    // m_go is looked up at the tap, and an empty one makes the tap do nothing.
    const auto go = [this](const char *path) {
        return [this, path] {
            if (m_go)
                m_go(QString::fromLatin1(path));
        };
    };
    for (DashboardCard kind : kinds) {
        const Figures f = figuresOf(kind);
        StatCard *card = nullptr;
        switch (kind) {
        case DashboardCard::receivable:
            card = new StatCard(QStringLiteral("Total Receivable"), f.value, f.subtitle,
                                QStringLiteral("arrow_downward"), StatCard::Tone::success, go("/parties"));
            break;
        case DashboardCard::payable:
            card = new StatCard(QStringLiteral("Total Payable"), f.value, f.subtitle,
                                QStringLiteral("arrow_upward"), StatCard::Tone::error, go("/parties"));
            break;
        case DashboardCard::cashInHand:
            card = new StatCard(QStringLiteral("Cash In Hand"), f.value, f.subtitle,
                                QStringLiteral("account_balance_wallet"), StatCard::Tone::accent,
                                go("/cash-in-hand"));
            break;
        case DashboardCard::lowStock:
            card = new StatCard(QStringLiteral("Low Stock Items"), f.value, f.subtitle,
                                QStringLiteral("inventory_2"), StatCard::Tone::pending, go("/items"));
            break;
        }
        m_cards.append(card);
    }
    // No layout has zero columns, so this forces layoutCards() to place the new cards even when
    // the width and the card count are as before.
    m_columns = 0;
    layoutCards();
    m_sales->setSummary(d);
}

void DashboardScreen::layoutCards()
{
    if (!m_grid)
        return;
    // The 40 is the left and right margin of 20 set in build(). A screen 1040 wide leaves 1000 and
    // gets four columns; at 1039 it gets two.
    const int columns = dashboardColumns(width() - 40);
    if (columns == m_columns && m_grid->count() == m_cards.size())
        return;
    m_columns = columns;
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    // All four columns are set each time, since a column no longer used would otherwise keep its
    // stretch and its share of the width.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    int i = 0;
    for (const auto &card : std::as_const(m_cards)) {
        if (!card)
            continue;
        // With two columns the fourth card, i = 3, lands in row 1, column 1. Only living cards
        // raise i, so a destroyed one leaves no gap.
        m_grid->addWidget(card, i / columns, i % columns);
        ++i;
    }
}

void DashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizes also come before the first summary, when there is no grid yet; layoutCards() returns
    // at once then.
    layoutCards();
}

} // namespace orvane

#include "moc_dashboard_screen.cpp"
