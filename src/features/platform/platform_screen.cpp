#include "features/platform/platform_screen.h"

#include "core/keyboard/focus_markers.h"
#include "core/routing/router.h"
#include "features/platform/change_password_dialog.h"
#include "features/platform/console_page.h"
#include "features/platform/platform_cubit.h"
#include "features/platform/tenant_dialog.h"
#include "features/platform/tenant_users_dialog.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/state_switcher.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

PlatformScreen::PlatformScreen(PlatformRepository &platform, AuthRepository &auth, Router &router,
                               QWidget *parent)
    : QWidget(parent)
    , m_platform(&platform)
    , m_auth(&auth)
    , m_router(&router)
    , m_cubit(std::make_shared<PlatformCubit>(platform))
    , m_switcher(new StateSwitcher(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switcher);
    m_cubit.bind(this, &PlatformScreen::render);
    render();
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

PlatformScreen::~PlatformScreen() = default;

QString PlatformScreen::membersText(qint64 members)
{
    return QString(QString::number(members) + (members == 1 ? u" user"_s : u" users"_s));
}

QString PlatformScreen::tenantLine(const Tenant &tenant)
{
    return QString(tenant.ownerEmail.value_or(u"-"_s) + u" · "_s + membersText(tenant.members) + u" · "_s
                   + QString::number(tenant.sales30d) + u" sale bills in 30 days"_s);
}

void PlatformScreen::render()
{
    const PlatformState &s = m_cubit->state();
    if (s.errorRev != m_errorRev) {
        m_errorRev = s.errorRev;
        showError(this, s.error.value_or(u"Something went wrong"_s));
    }
    if (s.status == LoadStatus::failure) {
        forgetContent();
        std::weak_ptr<PlatformCubit> weak = m_cubit.shared();
        m_switcher->show(u"failure"_s, new ErrorRetry(s.error.value_or(u"Could not load"_s), [weak] {
                             if (auto cubit = weak.lock()) {
                                 auto task = cubit->load();
                                 Q_UNUSED(task);
                             }
                         }));
        return;
    }
    if (s.status != LoadStatus::success) {
        forgetContent();
        if (m_switcher->key() != u"loading"_s)
            m_switcher->show(u"loading"_s, new LoadingView);
        return;
    }
    // The header, with the search box the user is typing in, stays; only the cards are rebuilt.
    if (!m_content) {
        m_content = buildContent();
        m_switcher->show(u"content"_s, m_content);
    }
    m_newBusiness->setEnabled(!s.busy);
    if (m_listBody) {
        m_listBody->hide();
        m_listBody->deleteLater();
    }
    m_listBody = new QWidget(m_content);
    auto *cards = new QVBoxLayout(m_listBody);
    cards->setContentsMargins(0, 0, 0, 0);
    if (s.tenants.isEmpty()) {
        cards->addWidget(new EmptyState(style()->standardIcon(QStyle::SP_DirHomeIcon),
                                        u"No businesses found"_s, std::nullopt, std::nullopt, m_listBody));
    } else {
        for (const Tenant &tenant : s.tenants)
            cards->addWidget(tenantCard(tenant));
    }
    m_list->insertWidget(0, m_listBody);
}

void PlatformScreen::forgetContent()
{
    // The switcher disposes of the content view; nothing of it may be reached from here any more.
    m_content = nullptr;
    m_search = nullptr;
    m_newBusiness = nullptr;
    m_list = nullptr;
    m_listBody = nullptr;
}

QWidget *PlatformScreen::buildContent()
{
    const auto [scroll, page, layout] = consolePage();

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Businesses"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    header->addStretch();
    m_search = new QLineEdit(page);
    m_search->setFixedWidth(300);
    m_search->setPlaceholderText(u"Search name or owner email"_s);
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(u"Search name or owner email"_s);
    m_search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    m_search->setText(m_cubit->state().search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_cubit->state().search)
            return;
        auto task = m_cubit->searchChanged(text);
        Q_UNUSED(task);
    });
    header->addWidget(m_search);
    m_newBusiness = new QPushButton(u"New business"_s, page);
    AppButtons::apply(m_newBusiness, AppButtons::Style::filled);
    connect(m_newBusiness, &QPushButton::clicked, this, &PlatformScreen::openNewBusiness);
    header->addWidget(m_newBusiness);
    auto *password = new QPushButton(u"Change my password"_s, page);
    AppButtons::apply(password, AppButtons::Style::text);
    connect(password, &QPushButton::clicked, this, [this] { showChangePasswordDialog(this, *m_auth); });
    header->addWidget(password);
    layout->addLayout(header);

    auto *listHolder = new QWidget(page);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->addStretch();
    m_listBody = nullptr;
    layout->addWidget(listHolder, 1);
    scroll->setWidget(page);
    return scroll;
}

QWidget *PlatformScreen::tenantCard(const Tenant &tenant)
{
    auto *card = new QFrame(m_listBody);
    card->setProperty("card", true); // the kit's one card look, from the theme
    card->setObjectName(QString(u"tenant:"_s + tenant.id));
    auto *layout = new QVBoxLayout(card);
    auto *name = new QLabel(tenant.name, card);
    AppText::setRoles(name, {AppText::Role::heading, AppText::Role::strong});
    layout->addWidget(name);
    auto *line = new QLabel(tenantLine(tenant), card);
    line->setObjectName(u"tenantLine"_s);
    AppText::setRole(line, AppText::Role::muted);
    layout->addWidget(line);
    auto *buttons = new QHBoxLayout;
    auto *users = new QPushButton(u"Users"_s, card);
    AppButtons::apply(users, AppButtons::Style::outlined);
    connect(users, &QPushButton::clicked, this, [this, tenant] { openUsers(tenant); });
    auto *history = new QPushButton(u"History"_s, card);
    AppButtons::apply(history, AppButtons::Style::outlined);
    connect(history, &QPushButton::clicked, this, [this, tenant] { openHistory(tenant); });
    buttons->addWidget(users);
    buttons->addWidget(history);
    buttons->addStretch();
    layout->addLayout(buttons);
    return card;
}

QList<QWidget *> PlatformScreen::cards() const
{
    QList<QWidget *> shown;
    if (!m_listBody)
        return shown;
    for (auto *frame : m_listBody->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (frame->objectName().startsWith(u"tenant:"_s))
            shown << frame;
    }
    return shown;
}

void PlatformScreen::openNewBusiness()
{
    openDialog(new TenantDialog(m_cubit.shared(), this), this);
}

void PlatformScreen::openUsers(const Tenant &tenant)
{
    openDialog(new TenantUsersDialog(*m_platform, tenant, this), this);
}

void PlatformScreen::openHistory(const Tenant &tenant)
{
    QUrlQuery query;
    query.addQueryItem(u"firm"_s, tenant.id);
    if (!tenant.name.isEmpty())
        query.addQueryItem(u"name"_s, tenant.name);
    m_router->go(QString(u"/platform-audit?"_s + query.toString(QUrl::FullyEncoded)));
}

} // namespace orvane

#include "moc_platform_screen.cpp"
