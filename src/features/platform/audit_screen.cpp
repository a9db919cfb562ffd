/*
 * Shows the audit log as a page of cards, for one business or for all. The cubit's state drives
 * render(), which puts a loading view, an error with a retry or freshly built content into the
 * switcher. The refresh button and the retry both go through reload(), whose result comes back as
 * a new state. The wording of the heading and the entries comes from the action label functions.
 */
#include "features/platform/audit_screen.h"

#include "core/routing/router.h"
#include "features/platform/action_labels.h"
#include "features/platform/audit_cubit.h"
#include "features/platform/console_page.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/state_switcher.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

AuditScreen::AuditScreen(PlatformRepository &platform, std::optional<QString> businessId, Router &router,
                         QWidget *parent)
    : QWidget(parent)
    , m_router(&router)
    , m_cubit(std::make_shared<AuditCubit>(platform, std::move(businessId)))
    , m_switcher(new StateSwitcher(this))
{
    // The console's link carries the business's name, so the page names it before anything is recorded.
    const QUrl here(m_router->currentLocation());
    // Decodes escapes, so "A%20%26%20B" gives "A & B". A link without a name gives an empty
    // string, and auditTitle() then uses its general wording. It is read once, here, so later
    // navigation does not change it.
    m_businessName = QUrlQuery(here.query()).queryItemValue(u"name"_s, QUrl::FullyDecoded);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switcher);
    // Binding comes before the load, so its outcome reaches render(). The direct call in between
    // draws the initial state, which shows the loading view.
    m_cubit.bind(this, &AuditScreen::render);
    render();
    reload();
}

AuditScreen::~AuditScreen() = default;

// Nobody waits for the task: the outcome arrives through the cubit's state. Calling this again
// during a load is fine, as the cubit applies only the latest.
void AuditScreen::reload()
{
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

void AuditScreen::render()
{
    const AuditState &s = m_cubit->state();
    switch (s.status) {
    case LoadStatus::failure:
        m_switcher->show(u"failure"_s,
                         new ErrorRetry(s.error.value_or(u"Could not load"_s), [this] { reload(); }));
        break;
    case LoadStatus::success:
        m_switcher->show(u"content"_s, buildContent());
        break;
    default:
        // A loading view already on show is left in place and not replaced by a new one.
        if (m_switcher->key() != u"loading"_s)
            m_switcher->show(u"loading"_s, new LoadingView);
        break;
    }
}

// Builds the whole page anew for each successful load; no widget is updated in place.
QWidget *AuditScreen::buildContent()
{
    const AuditState &s = m_cubit->state();
    const bool filtered = m_cubit->businessId().has_value();
    const auto [scroll, page, layout] = consolePage();

    auto *header = new QHBoxLayout;
    // The name from the link is only a fallback, used when no entry carries a business name.
    auto *title = new QLabel(auditTitle(filtered, s.entries, m_businessName), page);
    title->setObjectName(u"auditTitle"_s);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    header->addStretch();
    // Without a filter the page already lists every business, so the button would lead nowhere
    // new.
    if (filtered) {
        auto *all = new QPushButton(u"Show all businesses"_s, page);
        AppButtons::apply(all, AppButtons::Style::text);
        // The route is given without a query, so the name taken from the link is not carried
        // along.
        connect(all, &QPushButton::clicked, this, [this] { m_router->go(u"/platform-audit"_s); });
        header->addWidget(all);
    }
    auto *refresh = new QToolButton(page);
    refresh->setIcon(AppIcons::sync());
    refresh->setToolTip(u"Refresh"_s);
    refresh->setAccessibleName(u"Refresh"_s);
    connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
    header->addWidget(refresh);
    layout->addLayout(header);

    auto *note = new QLabel(u"What the master admin did, and when. Passwords are never recorded."_s, page);
    AppText::setRole(note, AppText::Role::muted);
    layout->addWidget(note);

    if (s.entries.isEmpty()) {
        layout->addWidget(
            new EmptyState(AppIcons::clock(), u"Nothing recorded yet"_s, std::nullopt, std::nullopt, page));
    } else {
        for (const AuditEntry &entry : s.entries) {
            auto *card = new QFrame(page);
            card->setFrameShape(QFrame::StyledPanel);
            card->setObjectName(u"auditEntry"_s);
            auto *row = new QHBoxLayout(card);
            auto *icon = new QLabel(card);
            icon->setPixmap(AppIcons::clock().pixmap(20, 20));
            row->addWidget(icon, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            auto *entryTitle = new QLabel(auditEntryTitle(entry), card);
            // Names come from recorded data. With QLabel's automatic format, a text such as
            // "<b>x</b>" would be drawn as markup and not shown as written.
            entryTitle->setTextFormat(Qt::PlainText);
            AppText::setRole(entryTitle, AppText::Role::strong);
            texts->addWidget(entryTitle);
            // One label holds one to three lines, depending on whether the entry has a target and
            // details. Plain text format keeps the line breaks, which rich text would fold into
            // spaces.
            auto *lines = new QLabel(auditEntryLines(entry).join(u'\n'), card);
            lines->setTextFormat(Qt::PlainText);
            lines->setWordWrap(true);
            AppText::setRole(lines, AppText::Role::muted);
            texts->addWidget(lines);
            row->addLayout(texts, 1);
            layout->addWidget(card);
        }
    }
    // Keeps a short log at the top of the page by taking up the height left over.
    layout->addStretch();
    // The page goes into the scroll area once it is filled, and the scroll area owns it from here
    // on.
    scroll->setWidget(page);
    return scroll;
}

} // namespace orvane

#include "moc_audit_screen.cpp"
