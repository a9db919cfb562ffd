/*
 * Shows the businesses held by a PlatformCubit as cards under a lasting header. The constructor
 * binds render() to the cubit's changes, draws the first state and starts loading; from then on
 * each change of state draws again. buildContent() makes the header and an empty slot, and
 * render() fills that slot with a newly built body. Typing in the search box goes to the cubit and
 * returns as a new state, while the buttons open dialogs or, for a business's history, move the
 * router to the audit log.
 */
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
#include "shared/notices.h"
#include "shared/open_dialog.h"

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

// The header, with the search box the user is typing in, stays; the cards below it are replaced whole.
struct PlatformScreen::Parts : ContentParts
{
    QLineEdit *search = nullptr;
    QPushButton *newBusiness = nullptr;
};

PlatformScreen::PlatformScreen(PlatformRepository &platform, AuthRepository &auth, Router &router,
                               QWidget *parent)
    : MasterDetailScreen(parent)
    , m_platform(&platform)
    , m_auth(&auth)
    , m_router(&router)
    , m_cubit(std::make_shared<PlatformCubit>(platform))
{
    // Weak, so that the reload hook handed to the base class does not keep the cubit alive; once
    // the cubit is gone, a reload does nothing.
    std::weak_ptr<PlatformCubit> weak = m_cubit.shared();
    Setup setup;
    setup.reload = [weak] {
        if (auto cubit = weak.lock()) {
            auto task = cubit->load();
            Q_UNUSED(task);
        }
    };
    setup.holder = weak;
    setUp(std::move(setup));
    // Bound before the first load starts, so no state that the load emits is missed.
    m_cubit.bind(this, &PlatformScreen::render);
    render();
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

PlatformScreen::~PlatformScreen() = default;

// Only exactly 1 takes the singular, so an empty business reads "0 users".
QString PlatformScreen::membersText(qint64 members)
{
    return QString(QString::number(members) + (members == 1 ? u" user"_s : u" users"_s));
}

// Without an owner email a dash takes its place: one user and 12 bills give "- · 1 user · 12 sale
// bills in 30 days".
QString PlatformScreen::tenantLine(const Tenant &tenant)
{
    return QString(tenant.ownerEmail.value_or(u"-"_s) + u" · "_s + membersText(tenant.members) + u" · "_s
                   + QString::number(tenant.sales30d) + u" sale bills in 30 days"_s);
}

QLineEdit *PlatformScreen::searchBox() const
{
    return part(&Parts::search);
}

QPushButton *PlatformScreen::newBusinessButton() const
{
    return part(&Parts::newBusiness);
}

void PlatformScreen::render()
{
    const PlatformState &s = m_cubit->state();
    if (takeNewError(s.errorRev))
        showError(this, s.error.value_or(u"Something went wrong"_s));
    // A failure is held only while no businesses are (a later one keeps the list and is told above).
    if (!showContent(s.status, false, s.error))
        return;
    // Dereferenced without a check, so this must stay below the showContent() test: the parts
    // exist once buildContent() has run.
    Parts &p = *parts<Parts>();
    // The cubit is busy from the start of a sign-up until the fetch after it ends, and no second
    // one can be opened from here in that time.
    p.newBusiness->setEnabled(!s.busy);
    auto *body = new QWidget(content());
    auto *cards = new QVBoxLayout(body);
    cards->setContentsMargins(0, 0, 0, 0);
    if (s.tenants.isEmpty()) {
        cards->addWidget(new EmptyState(style()->standardIcon(QStyle::SP_DirHomeIcon),
                                        u"No businesses found"_s, std::nullopt, std::nullopt, body));
    } else {
        for (const Tenant &tenant : s.tenants)
            cards->addWidget(tenantCard(tenant, body));
    }
    p.list.replace(body);
}

QWidget *PlatformScreen::buildContent()
{
    Parts &p = makeParts<Parts>();
    const auto [scroll, page, layout] = consolePage();

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Businesses"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    header->addStretch();
    p.search = new QLineEdit(page);
    p.search->setFixedWidth(300);
    p.search->setPlaceholderText(u"Search name or owner email"_s);
    setTextInputAction(p.search, TextInputAction::search); // Ctrl+F comes here
    p.search->setAccessibleName(u"Search name or owner email"_s);
    p.search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    // Set before textChanged is connected, so putting the cubit's text back into a newly built box
    // sends no request.
    p.search->setText(m_cubit->state().search);
    connect(p.search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The cubit already has this text, so a request for it would only repeat the last one.
        if (text == m_cubit->state().search)
            return;
        auto task = m_cubit->searchChanged(text);
        Q_UNUSED(task);
    });
    header->addWidget(p.search);
    p.newBusiness = new QPushButton(u"New business"_s, page);
    AppButtons::apply(p.newBusiness, AppButtons::Style::filled);
    connect(p.newBusiness, &QPushButton::clicked, this, &PlatformScreen::openNewBusiness);
    header->addWidget(p.newBusiness);
    auto *password = new QPushButton(u"Change my password"_s, page);
    AppButtons::apply(password, AppButtons::Style::text);
    connect(password, &QPushButton::clicked, this, [this] { showChangePasswordDialog(this, *m_auth); });
    header->addWidget(password);
    layout->addLayout(header);

    auto *listHolder = new QWidget(page);
    auto *list = new QVBoxLayout(listHolder);
    list->setContentsMargins(0, 0, 0, 0);
    // Takes the spare height, so that a few cards stay at the top instead of spreading over the
    // page.
    list->addStretch();
    p.list = Slot(list, 0, 0); // above the stretch
    layout->addWidget(listHolder, 1);
    // consolePage() leaves this to its caller; it comes last, when the page has its layout and
    // content.
    scroll->setWidget(page);
    return scroll;
}

QWidget *PlatformScreen::tenantCard(const Tenant &tenant, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setProperty("card", true); // the kit's one card look, from the theme
    // cards() recognises a card by this prefix, so the two must change together. The id `7` gives
    // `tenant:7`.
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
    // The business is captured by value: the state's list may be replaced while this card still
    // stands, and a reference into it would dangle.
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

// Returns an empty list until the content and its first body exist. The order is that in which
// render() created the cards, which is also their order in the layout.
QList<QWidget *> PlatformScreen::cards() const
{
    QList<QWidget *> shown;
    const Parts *p = parts<Parts>();
    if (!p || !p->list.widget())
        return shown;
    // QLabel is a QFrame too, so a search through all levels would also go over the labels inside
    // the cards. The name test then leaves out direct children that are not cards.
    for (auto *frame : p->list.widget()->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (frame->objectName().startsWith(u"tenant:"_s))
            shown << frame;
    }
    return shown;
}

void PlatformScreen::openNewBusiness()
{
    // The dialog gets a share in the cubit, which therefore lives at least as long as the dialog
    // that sends through it.
    openDialog(new TenantDialog(m_cubit.shared(), this), this);
}

void PlatformScreen::openUsers(const Tenant &tenant)
{
    openDialog(new TenantUsersDialog(*m_platform, tenant, this), this);
}

// Goes to the audit log with the id as `firm` and, unless it is empty, the name as `name`.
void PlatformScreen::openHistory(const Tenant &tenant)
{
    QUrlQuery query;
    query.addQueryItem(u"firm"_s, tenant.id);
    if (!tenant.name.isEmpty())
        query.addQueryItem(u"name"_s, tenant.name);
    // Fully encoded, so that a name cannot break the query apart: id `7` and name `A & B` give
    // `/platform-audit?firm=7&name=A%20%26%20B`.
    m_router->go(QString(u"/platform-audit?"_s + query.toString(QUrl::FullyEncoded)));
}

} // namespace orvane

#include "moc_platform_screen.cpp"
