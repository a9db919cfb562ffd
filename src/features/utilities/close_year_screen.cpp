/*
 * Shows the year-end page and turns its buttons and fields into calls on the cubit. Every change
 * comes back through render(), which builds the content once, then updates texts, enabled states,
 * focus and notices from the state. The last seen load and submit statuses are kept between
 * renders, so one-time effects happen on a change of status and not on every redraw. Closing and
 * creating ask for confirmation first, while re-opening runs at once. The widget that started an
 * action is remembered so that the keyboard can return to it.
 */
#include "features/utilities/close_year_screen.h"

#include "core/keyboard/focus_markers.h"
#include "features/utilities/financial_year.h"
#include "features/utilities/utility_page_parts.h"
#include "session/auth_bloc.h"
#include "session/roles.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"
#include "shared/state_switcher.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QString shownDate(const QString &isoDate)
{
    return QDate::fromString(isoDate, Qt::ISODate).toString(u"dd/MM/yyyy"_s);
}

QLabel *text(const QString &value, QWidget *parent, bool muted = false)
{
    auto *label = new QLabel(value, parent);
    label->setWordWrap(true);
    if (muted)
        AppText::setRole(label, AppText::Role::muted);
    return label;
}

} // namespace

CloseYearScreen::CloseYearScreen(std::shared_ptr<CloseYearCubit> cubit, std::shared_ptr<AuthBloc> session,
                                 std::function<void(const QString &)> switchToCompany, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_session(std::move(session))
    , m_switch(std::move(switchToCompany))
    , m_switcher(new StateSwitcher(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switcher);
    // The state the cubit already holds is drawn once by hand here, before the load is started.
    m_cubit.bind(this, &CloseYearScreen::render);
    render(m_cubit->state());
    // Dropping the task does not cancel it: a QCoro coroutine runs on after its Task object is
    // gone, and its results arrive as states.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

CloseYearScreen::~CloseYearScreen() = default;

// A missing session or one with no user counts as not allowed, so the buttons stay off in both
// cases.
bool CloseYearScreen::mayAct() const
{
    return m_session && m_session->state().user && roleManagesUsers(m_session->state().user->role);
}

// Builds both cards and stores the widgets that render() updates. It sets only fixed texts,
// starting dates and connections; whatever depends on permission, the lock or a running action is
// left to render(), which must follow in the same pass.
QWidget *CloseYearScreen::makeContent()
{
    auto *page = new QWidget;
    QVBoxLayout *column = utilityColumn(page, u"Close Financial Year"_s, 14);
    m_subtitle = text(u"Only the owner or an admin can close the books."_s, page, true);
    m_subtitle->setObjectName(u"subtitle"_s);
    column->addWidget(m_subtitle);

    QVBoxLayout *first = nullptr;
    QFrame *books = utilityCard(u"yearCard"_s, u"1. Close the books"_s, first);
    first->addWidget(text(
        u"Nothing dated on or before the closing date can be added, changed or deleted afterwards — by anyone. You can re-open the books whenever you need to correct something."_s,
        books));
    auto *status = new QHBoxLayout;
    m_lockIcon = new QLabel(books);
    status->addWidget(m_lockIcon);
    m_lockLine = text(QString(), books);
    m_lockLine->setObjectName(u"lockLine"_s);
    status->addWidget(m_lockLine, 1);
    first->addLayout(status);
    // The callbacks hold the cubit weakly, so the page's widgets do not keep it alive, and a
    // callback that comes after it has gone does nothing.
    std::weak_ptr<CloseYearCubit> weak = m_cubit.shared();
    m_lockUpTo = new DateField(u"Close up to"_s, m_cubit->state().lockUpTo, [weak](const QString &date) {
        if (auto c = weak.lock())
            c->lockUpToChanged(date);
    });
    m_lockUpTo->setObjectName(u"lockUpTo"_s);
    first->addWidget(m_lockUpTo);
    auto *buttons = new QHBoxLayout;
    m_close = new QPushButton(u"Close Books"_s, books);
    m_close->setObjectName(u"closeBooks"_s);
    AppButtons::apply(m_close, AppButtons::Style::filled);
    connect(m_close, &QPushButton::clicked, this, &CloseYearScreen::closeBooks);
    m_reopen = new QPushButton(u"Re-open Books"_s, books);
    m_reopen->setObjectName(u"reopenBooks"_s);
    m_reopen->setAccessibleName(u"Re-open Books"_s);
    AppButtons::apply(m_reopen, AppButtons::Style::outlined);
    // Re-opening has no Enter shortcut in a field, so the button itself is the place to return to
    // and noteReturn() is not needed.
    connect(m_reopen, &QPushButton::clicked, this, [this, weak] {
        m_returnTo = m_reopen;
        if (auto c = weak.lock()) {
            auto task = c->reopenBooks();
            Q_UNUSED(task);
        }
    });
    buttons->addWidget(m_close);
    buttons->addWidget(m_reopen);
    buttons->addStretch();
    first->addLayout(buttons);
    column->addWidget(books);

    QVBoxLayout *second = nullptr;
    QFrame *year = utilityCard(u"yearCard"_s, u"2. Start the new year with fresh books (optional)"_s, second);
    second->addWidget(text(
        u"Creates a new company that opens with this one's position at the end of the day before the start date you pick: what each party owes, stock in hand, bank and cash balances, outstanding loans and your own accounts. Parties, items, units, settings and users are copied. Entries dated on or after the start date are not carried, so you can start a year late and re-enter them in the new company. This company and all its transactions stay exactly as they are, and you can switch back to it at any time."_s,
        year));
    second->addWidget(
        text(u"Not carried over: open estimates and orders, and undeposited cheques."_s, year, true));
    auto *nameLabel = new QLabel(u"Name of the new company"_s, year);
    m_name = new QLineEdit(year);
    m_name->setObjectName(u"newCompanyName"_s);
    m_name->setAccessibleName(u"Name of the new company"_s);
    nameLabel->setBuddy(m_name);
    second->addWidget(nameLabel);
    second->addWidget(m_name);
    m_newYearStart =
        new DateField(u"New books start on"_s, m_cubit->state().newYearStart, [weak](const QString &date) {
            if (auto c = weak.lock())
                c->newYearStartChanged(date);
        });
    m_newYearStart->setObjectName(u"newYearStart"_s);
    second->addWidget(m_newYearStart);
    m_create = new QPushButton(u"Create New Company"_s, year);
    m_create->setObjectName(u"createCompany"_s);
    m_create->setAccessibleName(u"Create New Company"_s);
    AppButtons::apply(m_create, AppButtons::Style::filled);
    connect(m_create, &QPushButton::clicked, this, &CloseYearScreen::createCompany);
    // Enter in a field runs its card's action, as the card's button would.
    connect(m_name, &QLineEdit::returnPressed, this, &CloseYearScreen::createCompany);
    connect(m_newYearStart->editor(), &QLineEdit::returnPressed, this, &CloseYearScreen::createCompany);
    connect(m_lockUpTo->editor(), &QLineEdit::returnPressed, this, &CloseYearScreen::closeBooks);
    // Enter acts in these boxes instead of moving on to the next field.
    for (QWidget *box : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_newYearStart->editor()),
                         static_cast<QWidget *>(m_lockUpTo->editor())})
        setHasOwnSubmit(box);
    second->addWidget(m_create, 0, Qt::AlignLeft);
    // Stays out of sight until a state carries a created company. Later states keep that company,
    // so the box remains while other actions run.
    m_createdBox = new QWidget(year);
    auto *created = new QHBoxLayout(m_createdBox);
    created->setContentsMargins(0, 0, 0, 0);
    auto *check = new QLabel(m_createdBox);
    check->setPixmap(AppIcons::named(u"check_circle"_s, AppColors::tick()).pixmap(20, 20));
    created->addWidget(check);
    m_createdText = new QLabel(m_createdBox);
    m_createdText->setObjectName(u"createdText"_s);
    created->addWidget(m_createdText, 1);
    auto *openIt = new QPushButton(u"Open It"_s, m_createdBox);
    openIt->setObjectName(u"openIt"_s);
    openIt->setAccessibleName(u"Open It"_s);
    AppButtons::apply(openIt, AppButtons::Style::tonal);
    // m_switch is read at the click and not captured, so a function given later through
    // setSwitchToCompany() is the one used. With no function set, the click does nothing.
    connect(openIt, &QPushButton::clicked, this, [this] {
        if (m_cubit->state().created && m_switch)
            m_switch(m_cubit->state().created->id);
    });
    created->addWidget(openIt);
    second->addWidget(m_createdBox);
    column->addWidget(year);
    column->addStretch();
    focusOnShow(page, m_lockUpTo); // the first field, though it is picked (Space) rather than typed in
    return inScroll(page);
}

// Brings the page in line with the state. The order matters: buttons get their visible and enabled
// states first, because the focus step further down depends on them.
void CloseYearScreen::render(const CloseYearState &s)
{
    // Both comparisons come before the stored values are overwritten. m_lastLoad starts at
    // initial, so the first loading state already counts as a change.
    const bool loadChanged = s.loadStatus != m_lastLoad;
    const bool statusChanged = s.status != m_lastStatus;
    m_lastLoad = s.loadStatus;
    m_lastStatus = s.status;
    // When this returns false the drawing stops, with the statuses above already stored. The
    // widgets used below do not exist before the first makeContent(), so nothing may touch them
    // ahead of this point.
    if (!showLoadPhase(*m_switcher, s.loadStatus, loadChanged, s.error.value_or(u"Could not load"_s),
                       retryWith(m_cubit.shared(), &CloseYearCubit::load)))
        return;
    // Built once and kept, so a company name typed by the user survives a later reload.
    if (!m_content) {
        m_content = makeContent();
    }
    m_switcher->showKept(u"content"_s, m_content);

    const bool may = mayAct();
    const bool busy = s.status == SubmitStatus::submitting;
    m_subtitle->setVisible(!may);
    const QColor red = AppColors::destructive();
    if (s.lockDate)
        m_lockLine->setText(u"Books are closed up to "_s + shownDate(*s.lockDate) + u"."_s);
    else
        m_lockLine->setText(u"The books are open."_s);
    m_lockIcon->setPixmap(
        (s.lockDate ? AppIcons::named(u"lock"_s, red) : AppIcons::named(u"lock_open"_s)).pixmap(18, 18));
    s.lockDate ? AppText::setRole(m_lockLine, AppText::Role::destructive) : AppText::clear(m_lockLine);
    // A date the user picked comes back here through the cubit when the field already shows it, so
    // the field is set only on a real difference, such as the firm's lock date arriving with a
    // load.
    if (m_lockUpTo->value() != s.lockUpTo)
        m_lockUpTo->setValue(s.lockUpTo);
    if (m_newYearStart->value() != s.newYearStart)
        m_newYearStart->setValue(s.newYearStart);
    m_close->setText(s.lockDate ? u"Change Closing Date"_s : u"Close Books"_s);
    // Follows the visible text, which switches between closing and changing the date, so a screen
    // reader announces the same action.
    m_close->setAccessibleName(m_close->text());
    m_close->setEnabled(!busy && may);
    m_reopen->setVisible(s.lockDate.has_value());
    m_reopen->setEnabled(!busy && may);
    m_create->setEnabled(!busy && may);
    // The status is shared by all three actions, so this text also appears while the books are
    // being closed or re-opened.
    m_create->setText(busy ? u"Working…"_s : u"Create New Company"_s);
    m_createdBox->setVisible(s.created.has_value());
    if (s.created)
        m_createdText->setText(u"\""_s + s.created->name + u"\" has been created."_s);

    // A running action turns its button off, which sends the keyboard elsewhere (the sidebar, even): it
    // comes back to where the action started, or to the closing button when that is gone (re-opened).
    if (statusChanged && !busy && m_returnTo) {
        // After a successful re-opening the lock date is gone and the re-open button was hidden
        // above, so the closing button takes the focus. A field that started the action gets it
        // back, as long as it is still visible and enabled.
        QWidget *target = m_returnTo->isVisible() && m_returnTo->isEnabled() ? m_returnTo.data() : m_close;
        // Cleared so that a later change of status does not pull the focus back a second time.
        m_returnTo = nullptr;
        if (target->isEnabled())
            target->setFocus(Qt::OtherFocusReason);
    }
    // Limited to status changes, so that emptying the name and then picking a date does not fill
    // it in again, and a redraw does not repeat a notice. For a firm "Star Traders" and a start on
    // 2026-04-01 the suggested name is "Star Traders 2026-27".
    if (loadChanged || statusChanged) {
        if (m_name->text().isEmpty())
            m_name->setText(s.firmName + u" "_s
                            + financialYearLabel(QDate::fromString(s.newYearStart, Qt::ISODate)));
        if (statusChanged && s.status == SubmitStatus::failure)
            showError(this, s.error.value_or(QString()));
        else if (statusChanged && s.status == SubmitStatus::success && s.message)
            showSuccess(this, *s.message);
    }
}

// Also reached by Enter in the date field, which works while the button is off, so the button's
// state is checked here again. That keeps out users without permission and a second action during
// a running one. The null check covers a call before the content is built.
void CloseYearScreen::closeBooks()
{
    if (!m_close || !m_close->isEnabled())
        return;
    // Noted before the question opens, since a dialog takes the focus and the starting place could
    // no longer be read.
    noteReturn(m_close);
    std::weak_ptr<CloseYearCubit> weak = m_cubit.shared();
    confirmDelete(
        this, u"Transactions up to "_s + shownDate(m_cubit->state().lockUpTo) + u" will be locked."_s,
        u"Close the books?"_s,
        [weak] {
            if (auto c = weak.lock()) {
                auto task = c->closeBooks();
                Q_UNUSED(task);
            }
        },
        u"Close Books"_s);
}

void CloseYearScreen::createCompany()
{
    if (!m_create || !m_create->isEnabled())
        return;
    noteReturn(m_create);
    // Trimmed before it is measured, so a single letter with spaces around it is refused. The
    // confirmed action captures this same text, and editing the box afterwards does not change the
    // name that is sent.
    const QString name = m_name->text().trimmed();
    if (name.size() < 2) {
        showError(this, u"Enter a name for the new company."_s);
        return;
    }
    std::weak_ptr<CloseYearCubit> weak = m_cubit.shared();
    QDialog *ask = confirmDelete(
        this, u"A new company \""_s + name + u"\" will be created with opening balances from this one."_s,
        u"Start a new year?"_s,
        [weak, name] {
            if (auto c = weak.lock()) {
                auto task = c->startNewYear(name);
                Q_UNUSED(task);
            }
        },
        u"Create"_s);
    // A new company changes nothing here: its button is the main action's, not the red of a deletion.
    if (auto *yes = ask ? ask->findChild<QPushButton *>(u"confirmButton"_s) : nullptr)
        AppButtons::apply(yes, AppButtons::Style::filled);
}

void CloseYearScreen::noteReturn(QWidget *button)
{
    // Enter in a field acts as well as the button: the keyboard goes back to whichever it was.
    QWidget *focus = QApplication::focusWidget();
    // With no focus, or with the focus outside this page, the button is used.
    m_returnTo = focus && isAncestorOf(focus) ? focus : button;
}

} // namespace orvane

#include "moc_close_year_screen.cpp"
