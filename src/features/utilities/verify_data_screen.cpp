/*
 * Shows the server's checks as cards, with buttons to check again and to repair. The constructor
 * binds `render()` to the cubit and starts the first check; from then on the screen changes only
 * as states arrive. The buttons call the cubit and note themselves in `m_returnTo`, and `render()`
 * uses that note once the new cards are in place. The page itself is built on the first success
 * and then kept, so its label and button pointers are null until that moment.
 */
#include "features/utilities/verify_data_screen.h"

#include "features/utilities/utility_page_parts.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"
#include "shared/state_switcher.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

VerifyDataScreen::VerifyDataScreen(std::shared_ptr<VerifyCubit> cubit, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_switcher(new StateSwitcher(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switcher);
    // Starts from the cubit's present count, so repairs finished before this screen existed are
    // not announced.
    m_lastFixRev = m_cubit->state().fixRev;
    m_cubit.bind(this, &VerifyDataScreen::render);
    render(m_cubit->state());
    // The task is not awaited: QCoro starts it at once and lets it run on after the handle is
    // dropped, and the answer arrives through `render()`.
    auto task = m_cubit->check();
    Q_UNUSED(task);
}

VerifyDataScreen::~VerifyDataScreen() = default;

// Called once, from `render()`. It sets the member pointers to the widgets and returns the scroll
// area around the page, which becomes `m_content`.
QWidget *VerifyDataScreen::makeContent()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(u"Verify My Data"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    titles->addWidget(title);
    m_subtitle = new QLabel(page);
    m_subtitle->setObjectName(u"subtitle"_s);
    m_subtitle->setWordWrap(true);
    AppText::setRole(m_subtitle, AppText::Role::muted);
    titles->addWidget(m_subtitle);
    head->addLayout(titles, 1);
    m_again = new QPushButton(AppIcons::named(u"refresh"_s), u"Check Again"_s, page);
    m_again->setObjectName(u"checkAgain"_s);
    m_again->setAccessibleName(u"Check Again"_s);
    focusOnShow(page, m_again); // Space checks again from the moment the page opens
    AppButtons::apply(m_again, AppButtons::Style::outlined);
    connect(m_again, &QPushButton::clicked, this,
            [this, check = retryWith(m_cubit.shared(), &VerifyCubit::check)] {
                // The note outlasts the loading state, because `render()` returns early for it and
                // reaches the focus step only on success.
                m_returnTo = m_again;
                check();
            });
    m_fix = new QPushButton(AppIcons::named(u"build"_s), u"Fix"_s, page);
    m_fix->setObjectName(u"fix"_s);
    m_fix->setAccessibleName(u"Fix"_s);
    AppButtons::apply(m_fix, AppButtons::Style::filled);
    connect(m_fix, &QPushButton::clicked, this, [this, fix = retryWith(m_cubit.shared(), &VerifyCubit::fix)] {
        m_returnTo = m_fix;
        fix();
    });
    head->addWidget(m_again, 0, Qt::AlignTop);
    head->addWidget(m_fix, 0, Qt::AlignTop);
    column->addLayout(head);
    // The cards have a layout of their own, so emptying it leaves the heading and the stretch
    // below untouched.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(10);
    column->addLayout(m_cards);
    column->addStretch();
    return inScroll(page);
}

QWidget *VerifyDataScreen::cardFor(const VerifyCheck &check)
{
    // Made without a parent; adding the card to `m_cards` gives it to the page.
    auto *card = new QFrame;
    card->setObjectName(u"check:"_s + check.id);
    card->setAccessibleName(check.title);
    AppSurface::set(card, AppSurface::Kind::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto *head = new QHBoxLayout;
    auto *mark = new QLabel(card);
    mark->setPixmap((check.ok() ? AppIcons::named(u"check_circle"_s, AppColors::tick())
                                : AppIcons::named(u"error"_s, AppColors::destructive()))
                        .pixmap(20, 20));
    head->addWidget(mark);
    auto *title = new QLabel(check.title, card);
    AppText::setRole(title, AppText::Role::bold);
    head->addWidget(title, 1);
    if (!check.ok()) {
        auto *kind = new QLabel(check.fixable ? u"Can be fixed"_s : u"Needs a look"_s, card);
        kind->setObjectName(u"kind"_s);
        AppText::setRoles(kind, {AppText::Role::muted, AppText::Role::caption});
        head->addWidget(kind);
    }
    column->addLayout(head);
    // With 23 issues, 20 lines are shown and the line below reads "…and 3 more"; with exactly 20
    // there is no such line.
    const int shown = std::min<int>(kShownIssues, check.issues.size());
    for (int i = 0; i < shown; ++i) {
        auto *line = new QLabel(check.issues.at(i).label + u" — "_s + check.issues.at(i).detail, card);
        line->setObjectName(u"issue"_s);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    if (check.issues.size() > kShownIssues) {
        auto *more =
            new QLabel(u"…and "_s + QString::number(check.issues.size() - kShownIssues) + u" more"_s, card);
        more->setObjectName(u"more"_s);
        column->addWidget(more);
    }
    return card;
}

void VerifyDataScreen::render(const VerifyState &s)
{
    // Compared before `m_lastStatus` is overwritten. `showLoadPhase()` needs the answer to tell a
    // new failure from a repeated one.
    const bool statusChanged = s.status != m_lastStatus;
    m_lastStatus = s.status;
    // Stands before the early returns and stores the new count first, so each finished repair is
    // announced once. The wording follows the checks that came back with the repair.
    if (s.fixRev != m_lastFixRev) {
        m_lastFixRev = s.fixRev;
        showSuccess(this,
                    s.allOk() ? u"Fixed. Everything adds up now."_s
                              : u"Fixed what could be fixed automatically."_s);
    }
    // While loading or after a failure the render ends here: the old cards and `m_returnTo` wait
    // for the next success. The default text serves a failure that carries no message.
    if (!showLoadPhase(*m_switcher, s.status, statusChanged, s.error.value_or(u"Could not check"_s),
                       retryWith(m_cubit.shared(), &VerifyCubit::check)))
        return;
    if (!m_content)
        m_content = makeContent();
    m_switcher->showKept(u"content"_s, m_content);
    m_subtitle->setText(
        s.allOk()
            ? u"Everything adds up: stock, invoice totals and payments are consistent."_s
            : u"Some figures do not add up. \"Fix\" recalculates stock and received amounts from the entries behind them."_s);
    m_again->setEnabled(!s.fixing);
    // During a repair the state still holds the old checks, so the button stays visible, disabled
    // and reading "Fixing…". It goes once no failed check is fixable.
    m_fix->setVisible(s.canFix());
    m_fix->setEnabled(!s.fixing);
    m_fix->setText(s.fixing ? u"Fixing…"_s : u"Fix"_s);
    if (s.fixing)
        return; // the cards stay as they are until the repair answers
    // `takeAt()` hands over only the layout item, so the widget and the item are removed
    // separately.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const VerifyCheck &check : s.checks)
        m_cards->addWidget(cardFor(check));
    if (m_returnTo) {
        // If "Fix" repaired everything, it is hidden by now and the focus goes to "Check Again";
        // if something fixable remains, it returns to "Fix". Visibility is asked relative to
        // `m_content`, so it does not matter whether the window itself is showing.
        QPushButton *target =
            m_returnTo->isVisibleTo(m_content) && m_returnTo->isEnabled() ? m_returnTo.data() : m_again;
        m_returnTo = nullptr;
        target->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace orvane

#include "moc_verify_data_screen.cpp"
