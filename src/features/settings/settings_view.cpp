/*
 * Shows the loading, failure and content pages of the settings in one stack, with a save bar below
 * the scrolling cards. Each state of the cubit goes through render, which builds the cards when
 * content may first be shown and hands the state to SettingsControls. The controls send edits back
 * to the cubit, whose next state comes round the same way. Cards of all groups are built together
 * and hide themselves by group, so on a group change this view only renews the title and fills the
 * Tally cards. A session change that alters the audience rebuilds the cards.
 */
#include "features/settings/settings_view.h"

#include "core/keyboard/keyboard_scope.h"
#include "features/settings/account_rows.h"
#include "features/settings/preference_cards.h"
#include "features/settings/settings_controls.h"
#include "features/settings/settings_cubit.h"
#include "features/settings/settings_group.h"
#include "features/settings/settings_groups.h"
#include "features/settings/settings_section.h"
#include "features/settings/theme_manager.h"
#include "session/auth_bloc.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/form_keys.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/stack_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvane {

SettingsView::SettingsView(std::shared_ptr<SettingsCubit> cubit, SettingsServices services, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("settingsView"));
    m_stack = new QStackedLayout(this);
    m_loading = new LoadingView(this);
    m_stack->addWidget(m_loading);

    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(24, 20, 24, 24);
    listLayout->setSpacing(16);
    m_title = new QLabel(list);
    m_title->setObjectName(QStringLiteral("groupTitle"));
    AppText::setRole(m_title, AppText::Role::title);
    listLayout->addWidget(m_title);
    // A layout of its own, so that a rebuilt box lands between the title and the stretch again.
    m_sectionsLayout = new QVBoxLayout;
    m_sectionsLayout->setSpacing(16);
    listLayout->addLayout(m_sectionsLayout);
    // Takes the spare height, so a group with few cards keeps them at the top.
    listLayout->addStretch(1);
    scroll->setWidget(list);
    // Ctrl+S and F10 save the draft from anywhere on the page; Escape drops it once the user agrees.
    KeyboardScope *keys = FormKeys::scope(
        scroll, [this] { m_cubit->save(); }, [this] { escape(); }, m_content);
    column->addWidget(keys);

    // Placed below the scroll area instead of inside it, so it stays in sight while the cards
    // scroll.
    m_bar = new QFrame(m_content);
    m_bar->setObjectName(QStringLiteral("saveBar"));
    AppSurface::set(m_bar, AppSurface::Kind::saveBar);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(24, 10, 24, 10);
    bar->addWidget(new QLabel(QStringLiteral("You have unsaved changes."), m_bar), 1);
    m_discard = new QPushButton(QStringLiteral("Discard"), m_bar);
    AppButtons::apply(m_discard, AppButtons::Style::text);
    m_save = new QPushButton(QStringLiteral("Save Settings"), m_bar);
    m_save->setObjectName(QStringLiteral("saveSettings"));
    AppButtons::apply(m_save, AppButtons::Style::filled);
    // Outside a dialog a push button ignores Enter unless it is auto-default; this lets Enter
    // press the focused one.
    for (QPushButton *b : {m_discard, m_save})
        b->setAutoDefault(true);
    bar->addWidget(m_discard);
    bar->addSpacing(8);
    bar->addWidget(m_save);
    // The keys' condition below reads isHidden, which goes by the bar's own flag: after
    // setVisible(true) in render it is false even if a parent is not on screen.
    m_bar->hide();
    column->addWidget(m_bar);
    // Offered while the bar says there are unsaved changes.
    keys->setAvailableWhen({AppCommand::save, AppCommand::submit, AppCommand::cancel},
                           [this] { return !m_bar->isHidden(); });
    connect(m_discard, &QPushButton::clicked, this, [this] { m_cubit->discard(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_cubit->save(); });
    m_stack->addWidget(m_content);

    // Works in the constructor only because the parent passed in is the holder itself or sits
    // below it.
    if (SettingsGroup *group = SettingsGroup::find(this))
        connect(group, &SettingsGroup::groupChanged, this, &SettingsView::groupChanged);
    m_title->setText(settingsGroupTitle(SettingsGroup::of(this)));
    connect(m_cubit.get(), &HolderBase::changed, this, [this] { render(m_cubit->state()); });
    if (m_services.session) {
        connect(m_services.session.get(), &HolderBase::changed, this, [this] {
            // Before the first build there is nothing to replace. Afterwards only a change of
            // audience counts, as a rebuild throws the current controls away. The render fills the
            // new ones, since the cubit itself has emitted nothing.
            if (m_built && audience() != m_builtFor) {
                buildSections();
                render(m_cubit->state());
            }
        });
    }
    // The signal reports later states only, so the present one is drawn by hand.
    render(m_cubit->state());
}

// Reduces the user to what sectionShownTo distinguishes, plus whether there is a user at all.
// Going from one admin to another therefore gives the same value and causes no rebuild.
SettingsView::Audience SettingsView::audience() const
{
    const AppUser *user = m_services.session ? m_services.session->state().currentUser() : nullptr;
    if (!user)
        return Audience::none;
    if (user->isSalesman())
        return Audience::salesman;
    return user->isAdmin() ? Audience::admin : Audience::other;
}

QString SettingsView::titleText() const
{
    return m_title->text();
}

// Replaces the cards with a set for the present user. The new controls have not seen a state yet,
// so whoever calls this must render afterwards, as both callers do.
void SettingsView::buildSections()
{
    // Read first, because hiding the old box takes the focus away from the widgets inside it.
    const bool focusInside = m_sectionsBox && m_sectionsBox->isAncestorOf(QApplication::focusWidget());
    // Later: a button of the old sections (say "Log out") may be what changed the user.
    if (m_sectionsBox) {
        m_sectionsBox->hide();
        m_sectionsBox->deleteLater();
    }
    if (m_controls)
        m_controls->deleteLater();
    // These pointers lead into the old box, which is about to be deleted.
    m_sections.clear();
    m_builtFor = audience();
    m_built = true;
    m_controls = new SettingsControls(m_cubit, m_services.go, this);
    m_sectionsBox = new QWidget(m_title->parentWidget());
    auto *boxLayout = new QVBoxLayout(m_sectionsBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(16);
    m_sectionsLayout->addWidget(m_sectionsBox);

    const AppUser *user = m_services.session ? m_services.session->state().currentUser() : nullptr;
    SettingsControls &c = *m_controls;
    // Forgets the old cards before new ones are made. For a salesman no Tally card is built, so
    // both stay null and fillTallyCards returns early.
    m_tallyCards = {nullptr, nullptr};
    const auto holding = [this](const QString &title, bool first) {
        auto *card = new SettingsSection(title, QStringLiteral("tally"));
        (first ? m_tallyCards.first : m_tallyCards.second) = card;
        return card;
    };
    using Make = std::function<SettingsSection *()>;
    // Each maker runs only if its audience matches, so cards the user may not see are never
    // created. The makers capture locals by reference, which holds because they are called before
    // this function returns. The order here is the order within the column; as only one group
    // shows at a time, it matters between cards of the same group.
    const std::pair<SectionAudience, Make> entries[] = {
        {SectionAudience::notSalesman,
         [&] {
             return taxesGstCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return transactionsCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return printCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return partyCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return itemCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return stockCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return taxesAndChargesCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return loyaltyCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return salesmenCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return creditLimitCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return messagesCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return backupCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return accountingCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return serviceRemindersCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return currencyCard(c);
         }},
        {SectionAudience::admins,
         [&] {
             return companyCard(c);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return holding(QStringLiteral("Set up the connector"), true);
         }},
        {SectionAudience::notSalesman,
         [&] {
             return holding(QStringLiteral("Tally companies"), false);
         }},
        {SectionAudience::everyone,
         [&] {
             return keyboardCard(c);
         }},
        {SectionAudience::everyone,
         [&] {
             auto *card = new SettingsSection(QStringLiteral("Theme"), QStringLiteral("theme"));
             card->add(new ThemeManager(m_services.theme));
             return card;
         }},
        {SectionAudience::everyone,
         [&] {
             auto *card = new SettingsSection(QStringLiteral("Account"), QStringLiteral("general"));
             auto *rows = new AccountRows(m_services.lock, m_services.session, m_services.account);
             rows->setMinimumWidth(560);
             card->add(rows);
             return card;
         }},
    };
    for (const auto &[who, make] : entries) {
        if (!sectionShownTo(who, user))
            continue;
        SettingsSection *section = make();
        boxLayout->addWidget(section);
        m_sections.append(section);
        // Must follow addWidget: only a card placed in the box has the group holder among its
        // parents. Earlier, it would find none and fall back to "general".
        section->follow();
    }
    m_lastRev = -1;
    // A rebuild can happen while the Tally group is already shown, and then no groupChanged comes
    // to fill the new cards.
    fillTallyCards(SettingsGroup::of(this));
    if (focusInside)
        focusFirstControl();
}

void SettingsView::groupChanged(const QString &group)
{
    // The shell gives the new group's first field the focus where the keyboard mode asks for it.
    m_title->setText(settingsGroupTitle(group));
    fillTallyCards(group);
}

// Does nothing for other groups, for users without Tally cards, or when no maker was handed in.
// Once the first card holds the guide, later visits return early; after a rebuild the cards start
// empty and are filled anew.
void SettingsView::fillTallyCards(const QString &group)
{
    // Made the first time the group is shown: the guide asks Tally at once.
    if (group != QLatin1String("tally") || !m_tallyCards.first || !m_services.tallyWidgets
        || !m_tallyCards.first->isEmpty())
        return;
    const auto [guide, companies] = m_services.tallyWidgets();
    if (guide)
        m_tallyCards.first->add(guide);
    if (companies)
        m_tallyCards.second->add(companies);
}

void SettingsView::focusFirstControl()
{
    if (!m_sectionsBox)
        return;
    // The focus chain is a ring, so the walk ends on coming back to the box, or earlier at the
    // first widget outside it.
    for (QWidget *w = m_sectionsBox->nextInFocusChain(); w && w != m_sectionsBox; w = w->nextInFocusChain()) {
        if (!m_sectionsBox->isAncestorOf(w))
            break;
        // Visibility is measured up to the box only. Controls in the hidden cards of other groups
        // are passed over, while a page that is not on screen yet does not rule out every control.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_sectionsBox)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void SettingsView::escape()
{
    // What is being saved is not thrown away: changes typed meanwhile are kept on top of its answer.
    const auto saving = [this] {
        return m_cubit->state().status == SubmitStatus::submitting;
    };
    if (saving() || !m_cubit->dirty())
        return;
    // The status is asked again when the answer comes, as a save may have begun while the question
    // was open. `saving` is captured by copy because the local one is gone by then.
    confirmDiscard(this, [this, saving] {
        if (!saving())
            m_cubit->discard();
    });
}

void SettingsView::render(const SettingsState &state)
{
    if (showStackLoadPhase(*m_stack, m_loading, m_failure, state.loadStatus, state.error,
                           [this] { m_cubit->load(); })) {
        if (!m_built)
            buildSections();
        // Runs before the content page is raised, so the controls already carry the draft when
        // they come into sight.
        m_controls->render(state);
        m_stack->setCurrentWidget(m_content);
    }

    // Being dirty is not enough for the bar: a reload that fails keeps both copies, so a draft can
    // still differ while the failure page is up.
    const bool dirty = state.dirty();
    // A salesman edits none of the firm's preferences: never a save bar.
    m_bar->setVisible(dirty && state.loadStatus == LoadStatus::success && m_builtFor != Audience::salesman);
    const bool busy = state.status == SubmitStatus::submitting;
    m_save->setEnabled(!busy);
    m_discard->setEnabled(!busy);

    // A notice belongs to a change of status, not to a state: the session handler renders the same
    // state again, which would otherwise repeat "Settings saved". A second failed save still gets
    // its notice, because the status passes through submitting in between. A failed load leaves
    // this status alone and is reported by the stack's failure page.
    if (state.status != m_lastStatus) {
        m_lastStatus = state.status;
        if (state.status == SubmitStatus::failure)
            showError(this, state.error.value_or(QStringLiteral("Could not save")));
        else if (state.status == SubmitStatus::success)
            showSuccess(this, QStringLiteral("Settings saved"));
    }
}

} // namespace orvane

#include "moc_settings_view.cpp"
