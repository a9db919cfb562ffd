#include "shell/sidebar.h"

#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/lock_cubit.h"
#include "session/roles.h"
#include "shared/design/app_colors.h"
#include "shell/nav_cubit.h"
#include "shell/nav_for.h"
#include "shell/page_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Small glyphs standing in for the section icons.
QString glyph(const QString &icon)
{
    static const QHash<QString, QString> glyphs {{QStringLiteral("home"), QStringLiteral("\u2302")},
                                                 {QStringLiteral("people"), QStringLiteral("\u263A")},
                                                 {QStringLiteral("box"), QStringLiteral("\u25A3")},
                                                 {QStringLiteral("receipt"), QStringLiteral("\u2630")},
                                                 {QStringLiteral("cart"), QStringLiteral("\u2696")},
                                                 {QStringLiteral("bank"), QStringLiteral("\u2617")},
                                                 {QStringLiteral("book"), QStringLiteral("\u2261")},
                                                 {QStringLiteral("bell"), QStringLiteral("\u266A")},
                                                 {QStringLiteral("chart"), QStringLiteral("\u2590")},
                                                 {QStringLiteral("wrench"), QStringLiteral("\u2692")},
                                                 {QStringLiteral("gear"), QStringLiteral("\u2699")},
                                                 {QStringLiteral("apartment"), QStringLiteral("\u25A6")},
                                                 {QStringLiteral("history"), QStringLiteral("\u231A")}};
    return glyphs.value(icon, QStringLiteral("\u2022"));
}

// Button and menu texts treat "&" as a mnemonic marker; a title such as "Cash & Bank" shows it as written.
QString shown(const QString &title)
{
    QString t = title;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString rowStyle(bool highlighted, bool strong, int indent)
{
    const QString padding = QStringLiteral("padding: 6px 8px 6px %1px;").arg(8 + indent * 16);
    if (highlighted)
        return QStringLiteral(
                   "QPushButton { text-align: left; border: none; border-radius: 6px; color: white; "
                   "font-weight: 600; background: %1; %2 }")
            .arg(AppColors::primary().name(), padding);
    return QStringLiteral(
               "QPushButton { text-align: left; border: none; border-radius: 6px; color: %1; "
               "background: transparent; %2 } QPushButton:focus { background: rgba(255,255,255,30); }")
        .arg(strong ? QStringLiteral("white") : AppColors::faint().name(), padding);
}

} // namespace

Sidebar::Sidebar(Holders holders, Go go, bool inDrawer, QWidget *parent)
    : QWidget(parent)
    , m_holders(std::move(holders))
    , m_go(std::move(go))
    , m_inDrawer(inDrawer)
{
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::sidebar());
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (HolderBase *holder :
         {static_cast<HolderBase *>(m_holders.session.get()), static_cast<HolderBase *>(m_holders.firm.get()),
          static_cast<HolderBase *>(m_holders.lock.get()), static_cast<HolderBase *>(m_holders.nav.get())}) {
        if (holder)
            connect(holder, &HolderBase::changed, this, &Sidebar::rebuild, Qt::QueuedConnection);
    }
    rebuild();
}

void Sidebar::setLocation(const QString &location)
{
    if (location == m_location)
        return;
    m_location = location;
    rebuild();
}

void Sidebar::setCollapsed(bool collapsed)
{
    if (m_inDrawer || collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    rebuild();
}

void Sidebar::go(const QString &path)
{
    if (m_inDrawer)
        Q_EMIT closeDrawer();
    m_go(path);
}

QString Sidebar::footerTarget() const
{
    const AppUser *user = m_holders.session->state().currentUser();
    return user && user->isSalesman() ? QStringLiteral("/companies") : QStringLiteral("/company");
}

void Sidebar::rebuild()
{
    // Keep the focused row's text so that keyboard users stay in place across a rebuild.
    QString focused;
    if (QWidget *f = focusWidget(); f && isAncestorOf(f)) {
        if (auto *b = qobject_cast<QAbstractButton *>(f))
            focused = b->text().isEmpty() ? b->toolTip() : b->text();
    }
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(2);
    if (m_collapsed)
        buildRail(rows);
    else
        buildExpanded(rows);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_content);
    if (!focused.isEmpty()) {
        for (auto *b : m_content->findChildren<QAbstractButton *>()) {
            if ((b->text().isEmpty() ? b->toolTip() : b->text()) == focused) {
                b->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void Sidebar::buildExpanded(QVBoxLayout *rows)
{
    auto *header = new QLabel(QStringLiteral("\U0001F9FE  Orvane"), m_content);
    header->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px; padding: 8px;"));
    rows->addWidget(header);

    auto *scroll = new QScrollArea(m_content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *list = new QWidget;
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    const AppUser *user = m_holders.session->state().currentUser();
    const QSet<QString> open = m_holders.nav ? m_holders.nav->state() : QSet<QString>();
    for (const NavSection &section : navFor(*m_holders.pages, user, settingsOf(m_holders.firm.get()))) {
        if (section.isLink()) {
            auto *row =
                new QPushButton(glyph(section.icon) + QStringLiteral("  ") + shown(section.title), list);
            row->setAccessibleName(section.title);
            row->setStyleSheet(rowStyle(navActive(m_location, section.path), false, 0));
            const QString path = section.path;
            connect(row, &QPushButton::clicked, this, [this, path] { go(path); });
            v->addWidget(row);
            continue;
        }
        const bool isOpen = open.contains(section.title);
        auto *head = new QPushButton(glyph(section.icon) + QStringLiteral("  ") + shown(section.title)
                                         + (isOpen ? QStringLiteral("  \u25B4") : QStringLiteral("  \u25BE")),
                                     list);
        head->setAccessibleName(section.title);
        head->setStyleSheet(rowStyle(false, isOpen, 0));
        const QString key = section.title;
        connect(head, &QPushButton::clicked, this, [this, key] {
            if (m_holders.nav)
                m_holders.nav->toggle(key);
        });
        v->addWidget(head);
        if (!isOpen)
            continue;
        for (const NavLeaf &leaf : section.leaves) {
            auto *row = new QPushButton(shown(leaf.title), list);
            row->setAccessibleName(leaf.title);
            row->setStyleSheet(rowStyle(navActive(m_location, leaf.path), false, 1));
            const QString path = leaf.path;
            connect(row, &QPushButton::clicked, this, [this, path] { go(path); });
            v->addWidget(row);
        }
    }
    v->addStretch();
    scroll->setWidget(list);
    rows->addWidget(scroll, 1);

    // Footer: the company, the user, and the lock, switch and log-out buttons.
    const QString firmName = user ? user->firmName : QString();
    auto *footer = new QWidget(m_content);
    auto *h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 4, 0, 0);
    auto *company = new QPushButton(footer);
    company->setObjectName(QStringLiteral("companyRow"));
    const QString initial =
        firmName.trimmed().isEmpty() ? QStringLiteral("?") : firmName.trimmed().left(1).toUpper();
    const QString who = user
        ? user->fullName + QStringLiteral(" · ") + knownRoleLabel(user->role).value_or(QString())
        : QString();
    company->setText(QStringLiteral("(") + initial + QStringLiteral(")  ") + shown(firmName)
                     + QLatin1Char('\n') + shown(who));
    company->setAccessibleName(firmName);
    company->setStyleSheet(rowStyle(navActive(m_location, QStringLiteral("/company")), true, 0));
    connect(company, &QPushButton::clicked, this, [this] { go(footerTarget()); });
    h->addWidget(company, 1);
    if (m_holders.lock && m_holders.lock->state().hasPin) {
        auto *lock = new QToolButton(footer);
        lock->setObjectName(QStringLiteral("lockNow"));
        lock->setText(QStringLiteral("\U0001F512"));
        lock->setToolTip(QStringLiteral("Lock now"));
        lock->setAccessibleName(QStringLiteral("Lock now"));
        connect(lock, &QToolButton::clicked, this, [this] { m_holders.lock->lockNow(); });
        h->addWidget(lock);
    }
    auto *switcher = new QToolButton(footer);
    switcher->setObjectName(QStringLiteral("switchCompany"));
    switcher->setText(QStringLiteral("\u21C4"));
    switcher->setToolTip(QStringLiteral("Switch company"));
    switcher->setAccessibleName(QStringLiteral("Switch company"));
    connect(switcher, &QToolButton::clicked, this, [this] { go(QStringLiteral("/companies")); });
    h->addWidget(switcher);
    auto *logout = new QToolButton(footer);
    logout->setObjectName(QStringLiteral("logOut"));
    logout->setText(QStringLiteral("\u23FB"));
    logout->setToolTip(QStringLiteral("Log out"));
    logout->setAccessibleName(QStringLiteral("Log out"));
    connect(logout, &QToolButton::clicked, this, [this] { m_holders.session->add(AuthLogoutRequested {}); });
    h->addWidget(logout);
    rows->addWidget(footer);
}

void Sidebar::buildRail(QVBoxLayout *rows)
{
    auto *header = new QLabel(QStringLiteral("\U0001F9FE"), m_content);
    header->setAlignment(Qt::AlignCenter);
    rows->addWidget(header);
    const AppUser *user = m_holders.session->state().currentUser();
    for (const NavSection &section : navFor(*m_holders.pages, user, settingsOf(m_holders.firm.get()))) {
        auto *button = new QToolButton(m_content);
        button->setText(glyph(section.icon));
        button->setToolTip(section.title);
        button->setAccessibleName(section.title);
        button->setFixedSize(48, 40);
        bool active = false;
        if (section.isLink()) {
            active = navActive(m_location, section.path);
            const QString path = section.path;
            connect(button, &QToolButton::clicked, this, [this, path] { go(path); });
        } else {
            auto *menu = new QMenu(button);
            QAction *caption = menu->addAction(shown(section.title));
            caption->setEnabled(false);
            for (const NavLeaf &leaf : section.leaves) {
                QAction *a = menu->addAction(shown(leaf.title));
                if (navActive(m_location, leaf.path)) {
                    active = true;
                    QFont f = a->font();
                    f.setBold(true);
                    a->setFont(f);
                }
                const QString path = leaf.path;
                connect(a, &QAction::triggered, this, [this, path] { go(path); });
            }
            button->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
        }
        button->setStyleSheet(
            active
                ? QStringLiteral("QToolButton { background: %1; color: white; border-radius: 6px; }")
                      .arg(AppColors::primary().name())
                : QStringLiteral("QToolButton { color: %1; border: none; }").arg(AppColors::faint().name()));
        rows->addWidget(button, 0, Qt::AlignHCenter);
    }
    rows->addStretch();
    const QString firmName = user ? user->firmName : QString();
    auto *avatar = new QToolButton(m_content);
    avatar->setObjectName(QStringLiteral("companyRow"));
    avatar->setText(firmName.trimmed().isEmpty() ? QStringLiteral("?")
                                                 : firmName.trimmed().left(1).toUpper());
    avatar->setToolTip(firmName + QStringLiteral(" · ") + (user ? user->fullName : QString()));
    connect(avatar, &QToolButton::clicked, this, [this] { go(footerTarget()); });
    rows->addWidget(avatar, 0, Qt::AlignHCenter);
}

} // namespace orvane
