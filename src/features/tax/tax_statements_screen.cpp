/*
 * Shows the quarterly tax statements page and turns its controls into calls on the cubit. Each
 * state change comes back through `render`, which compares it with the state drawn before to
 * decide on notices, focus, a new deductor card and the save dialog. The content is built once, by
 * the first render that is not a failure, and then kept while the error view takes its place.
 * Callbacks that may outlast the page hold the shared cubit instead of the screen.
 */
#include "features/tax/tax_statements_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "features/tax/challan_dialog.h"
#include "features/tax/challans_card.h"
#include "features/tax/deductor_card.h"
#include "features/tax/statement_card.h"
#include "features/tax/tax_periods.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/file_dialogs.h"
#include "shared/format.h"
#include "shared/inline_spinner.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/state_switcher.h"
#include "shared/titled_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QString kSubtitle = QStringLiteral("The quarterly statement file the Income Tax Department's File "
                                         "Validation Utility (FVU 1.2) reads, for tax "
                                         "year 2026-27 onwards. Run it through the FVU with the challan file "
                                         "(.csi) from the TIN site, then upload "
                                         "the result at a TIN facilitation centre or the e-filing portal.");

// The first text is the value kept in the state and sent with requests; the second is the label in
// the box.
const QList<QPair<QString, QString>> kQuarters {{QStringLiteral("Q1"), QStringLiteral("Q1 · Apr–Jun")},
                                                {QStringLiteral("Q2"), QStringLiteral("Q2 · Jul–Sep")},
                                                {QStringLiteral("Q3"), QStringLiteral("Q3 · Oct–Dec")},
                                                {QStringLiteral("Q4"), QStringLiteral("Q4 · Jan–Mar")}};

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("periodCard"));
    AppSurface::set(frame, AppSurface::Kind::card);
    return frame;
}

} // namespace

TaxStatementsScreen::TaxStatementsScreen(TaxStatementsRepository &repository, FileDialogs &dialogs,
                                         TaxStatementsCubit::Today today, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<TaxStatementsCubit>(repository, today))
    , m_dialogs(&dialogs)
    , m_today(today ? std::move(today) : TaxStatementsCubit::Today([] { return QDate::currentDate(); }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Must exist before the keyboard scope wraps it and before the first render puts the content
    // in it.
    m_switcher = new StateSwitcher;
    // Ctrl+N adds a challan, Ctrl+S saves the deductor details, the refresh key reloads the page.
    auto *scope = new KeyboardScope(QStringLiteral("TDS / TCS Statements"),
                                    {{AppCommand::newRecord,
                                      [this] {
                                          addChallan();
                                      }},
                                     {AppCommand::save,
                                      [this] {
                                          // The card is missing until content has been rendered,
                                          // and a save sent during another action would be dropped
                                          // by the cubit.
                                          if (m_deductor && !m_cubit->state().busy)
                                              m_deductor->submit();
                                      }},
                                     {AppCommand::refresh,
                                      [this] {
                                          m_cubit->load();
                                      }}},
                                    m_switcher, this);
    column->addWidget(scope);
    // Starting from the cubit's own state means the first render sees no change of revision and
    // shows no notice. Binding comes before `load`, so that the changes it makes reach `render`.
    m_last = m_cubit->state();
    m_cubit.bind(this, &TaxStatementsScreen::render);
    render();
    m_cubit->load();
}

// Null until content has been rendered. A change of details replaces the card, so a caller should
// ask again instead of keeping the pointer.
DeductorCard *TaxStatementsScreen::deductorCard() const
{
    return m_deductor.data();
}

// Creates the widgets and connects them, but fills in no state: `render` does that right after. It
// must run once, as `render` ensures by checking `m_view`, since the members it sets are used on
// each later render.
void TaxStatementsScreen::build()
{
    auto *period = card(nullptr);
    auto *row = new QHBoxLayout(period);
    row->setContentsMargins(16, 12, 16, 12);
    m_tds = new QRadioButton(QStringLiteral("TDS · Form 140 (26Q)"), period);
    m_tcs = new QRadioButton(QStringLiteral("TCS · Form 143 (27EQ)"), period);
    auto *forms = new QButtonGroup(period);
    forms->addButton(m_tds);
    forms->addButton(m_tcs);
    m_year = new QComboBox(period);
    m_year->setAccessibleName(QStringLiteral("Tax year"));
    m_quarter = new QComboBox(period);
    m_quarter->setAccessibleName(QStringLiteral("Quarter"));
    // The value goes in as item data, which is what `render` searches when it selects the chosen
    // quarter.
    for (const auto &[value, label] : kQuarters)
        m_quarter->addItem(label, value);
    m_spinner = new InlineSpinner(QColor(), period);
    m_spinner->hide();
    row->addWidget(m_tds);
    row->addWidget(m_tcs);
    row->addSpacing(12);
    row->addWidget(m_year);
    row->addWidget(m_quarter);
    row->addWidget(m_spinner);
    row->addStretch(1);

    auto cubit = m_cubit.shared();
    // Switching forms toggles both buttons, one off and one on; testing `on` makes it one call.
    // The comparison with the state skips a form that is already chosen.
    connect(m_tds, &QRadioButton::toggled, this, [cubit](bool on) {
        if (on && cubit->state().form != QLatin1String("140"))
            cubit->periodChanged(QStringLiteral("140"), std::nullopt, std::nullopt);
    });
    connect(m_tcs, &QRadioButton::toggled, this, [cubit](bool on) {
        if (on && cubit->state().form != QLatin1String("143"))
            cubit->periodChanged(QStringLiteral("143"), std::nullopt, std::nullopt);
    });
    // `activated` comes from the user's choice and not from `setCurrentIndex`, so a render does
    // not set it off. Picking the same year again is ignored.
    connect(m_year, &QComboBox::activated, this, [this, cubit](int index) {
        const QString year = m_year->itemData(index).toString();
        if (year != cubit->state().taxYear)
            cubit->periodChanged(std::nullopt, year, std::nullopt);
    });
    connect(m_quarter, &QComboBox::activated, this, [this, cubit](int index) {
        const QString quarter = m_quarter->itemData(index).toString();
        if (quarter != cubit->state().quarter)
            cubit->periodChanged(std::nullopt, std::nullopt, quarter);
    });

    m_statement = new StatementCard([this] { downloadStatement(); });
    m_challans =
        new ChallansCard([this] { addChallan(); }, [cubit](const QString &id) { cubit->removeChallan(id); });
    // A fixed place on the page for the deductor card, which `render` puts in and later replaces
    // without disturbing the order of the cards.
    auto *deductorSlot = new QWidget;
    m_deductorSlot = new QVBoxLayout(deductorSlot);
    m_deductorSlot->setContentsMargins(0, 0, 0, 0);

    m_gstr9 = new QPushButton(AppIcons::named(QStringLiteral("download")), QStringLiteral("GSTR-9 file"));
    AppButtons::apply(m_gstr9, AppButtons::Style::outlined);
    connect(m_gstr9, &QPushButton::clicked, this, &TaxStatementsScreen::gstr9);

    m_view = new TitledPage(QStringLiteral("TDS / TCS Statements"), kSubtitle, {m_gstr9},
                            {period, m_statement, m_challans, deductorSlot});
    m_switcher->showKept(QStringLiteral("content"), m_view);
}

// Brings the page in line with the cubit's state. The order matters: focus is noted before the
// controls are turned off, and given back after they are on again and the deductor card is in
// place.
void TaxStatementsScreen::render()
{
    const TaxStatementsState s = m_cubit->state();
    const TaxStatementsState previous = m_last;
    // Replaced before anything is shown, so that a render set off by a step below compares with
    // this state and does not repeat its notice or save dialog.
    m_last = s;
    // A notice belongs to a revision, not to a state: going from 3 to 4 shows it once, and later
    // renders still at 4 stay quiet even though the message is still there.
    if (s.revision != previous.revision) {
        if (s.error)
            showError(this, *s.error);
        if (s.message)
            showSuccess(this, *s.message);
    }

    // A failure takes over the page just when there is no statement; with figures at hand the
    // content stays. The return leaves the content widgets untouched, which also matters because
    // they may not have been built yet.
    if (s.status == LoadStatus::failure && !s.statement) {
        auto cubit = m_cubit.shared();
        m_switcher->show(
            QStringLiteral("failure"),
            new ErrorRetry(s.error.value_or(QStringLiteral("Could not load")), [cubit] { cubit->load(); }));
        return;
    }
    if (!m_view)
        build();
    else if (m_switcher->key() != QLatin1String("content"))
        m_switcher->showKept(QStringLiteral("content"), m_view);
    // Has to come before the controls are disabled below, because disabling the focused one moves
    // the focus away.
    if (s.busy && !previous.busy)
        keepFocusThroughAction(false, true);

    // The period card shows the held choice.
    {
        // Without the blockers, setting the buttons from the state would fire `toggled` as if the
        // user had switched forms.
        const QSignalBlocker a(m_tds), b(m_tcs), c(m_year), d(m_quarter);
        // In an exclusive group a checked button cannot be unchecked directly. Going from "140" to
        // "143", this line has no effect and checking `m_tcs` on the next one clears `m_tds`.
        m_tds->setChecked(s.form == QLatin1String("140"));
        m_tcs->setChecked(s.form != QLatin1String("140"));
        // Adding the chosen year keeps it selectable when it is not on offer: in May 2026 the
        // offer is "202627", while the page opens on "202526". Without it `findData` would return
        // -1 and the box would be blank.
        const QStringList years = taxYearChoices(statementTaxYears(m_today()), s.taxYear);
        m_year->clear();
        for (const QString &year : years)
            m_year->addItem(QStringLiteral("Tax year ") + taxYearLabel(year), year);
        m_year->setCurrentIndex(m_year->findData(s.taxYear));
        m_quarter->setCurrentIndex(m_quarter->findData(s.quarter));
    }
    m_spinner->setVisible(s.busy);
    m_gstr9->setEnabled(!s.busy);

    // Hidden while there is no statement, as before the first answer arrives.
    m_statement->setVisible(s.statement.has_value());
    if (s.statement)
        m_statement->render(*s.statement, s.busy);
    m_challans->render(s.form, s.taxYear, s.quarter, s.challans, s.busy);

    // The card is made anew instead of updated, and just when its data differs from the last
    // state. Doing so on each render would throw away what the user is typing whenever `busy`
    // changes.
    if (!m_deductor || !m_rendered || s.deductor != previous.deductor || s.tdsSections != previous.tdsSections
        || s.tcsCodes != previous.tcsCodes) {
        if (m_deductor) {
            // Hidden at once so that the old and new cards do not show together, but deleted
            // later, since one of its own handlers could still be running.
            m_deductor->hide();
            m_deductor->deleteLater();
        }
        auto cubit = m_cubit.shared();
        m_deductor = new DeductorCard(s.deductor, s.tdsSections, s.tcsCodes,
                                      [cubit](Deductor d) { cubit->saveDeductor(std::move(d)); });
        m_deductorSlot->addWidget(m_deductor);
    }
    // Applied after the replacement, so a card made during an action starts out busy too.
    m_deductor->setBusy(s.busy);
    m_rendered = true;
    if (!s.busy && previous.busy)
        keepFocusThroughAction(true, false);

    // A fetched annual return: ask where to save it.
    if (s.pendingFile && (!previous.pendingFile || previous.pendingFile->number != s.pendingFile->number)) {
        auto cubit = m_cubit.shared();
        m_dialogs->saveFile(s.pendingFile->name, this,
                            [cubit](const QString &path) { cubit->savePendingFile(path); });
    }
}

void TaxStatementsScreen::keepFocusThroughAction(bool wasBusy, bool busy)
{
    // An action turns the buttons off while it runs (Qt then moves the focus on) and a saved deductor makes
    // its card again: the focus the action took away comes back when it ends, to the same control or, when
    // that was made again, to the one with the same name.
    if (busy && !wasBusy) {
        QWidget *focused = window()->focusWidget(); // also while a dialog of this page is in front
        // Focus outside this page is not recorded, so it is not pulled back here afterwards. The
        // name is stored beside the pointer because the widget may be gone when the action ends.
        m_actionFocus = focused && isAncestorOf(focused) ? focused : nullptr;
        m_actionFocusName = m_actionFocus ? m_actionFocus->accessibleName() : QString();
        return;
    }
    QPointer<QWidget> target = m_actionFocus;
    const QString name = m_actionFocusName;
    // Emptied before the timer is set, so the next action starts afresh; the timer works on its
    // own copies.
    m_actionFocus.clear();
    m_actionFocusName.clear();
    if (!target && name.isEmpty())
        return;
    QPointer<TaxStatementsScreen> self(this);
    // Waits for the event loop, when the current render is over and a new card has had the chance
    // to become visible. The guarded pointers notice widgets deleted in the meantime.
    QTimer::singleShot(0, this, [self, target, name] {
        QWidget *to = target;
        // A replaced card's control is either deleted or hidden with its card, so the search goes
        // by accessible name among visible widgets that take Tab focus. A control without such a
        // name cannot be found again.
        if ((!to || to->isHidden()) && !name.isEmpty()) {
            to = nullptr;
            for (QWidget *w : self->findChildren<QWidget *>()) {
                if (w->accessibleName() == name && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
                    to = w;
                    break;
                }
            }
        }
        // The control may have ended up disabled or hidden, in which case the focus stays where it
        // is.
        if (to && to->isEnabled() && to->isVisible())
            to->setFocus(Qt::OtherFocusReason);
    });
}

void TaxStatementsScreen::downloadStatement()
{
    const TaxStatementsState &s = m_cubit->state();
    // Checked before asking for a path, so the user does not pick one for a statement without a
    // file or for a save the busy cubit would drop.
    if (!s.statement || !s.statement->file || s.busy)
        return;
    auto cubit = m_cubit.shared();
    // The callback holds the cubit and not the page, so it stays valid if the page closes while
    // the path is being chosen.
    m_dialogs->saveFile(m_cubit->statementFileName(), this,
                        [cubit](const QString &path) { cubit->saveStatement(path); });
}

void TaxStatementsScreen::addChallan()
{
    const TaxStatementsState &s = m_cubit->state();
    // The shortcut reaches this even when buttons are disabled, so the busy state is tested here
    // as well.
    if (s.busy)
        return;
    auto *dialog =
        new ChallanDialog(s.quarter + QLatin1Char(' ') + taxYearLabel(s.taxYear), isoDate(m_today()), this);
    dialog->addThrough(m_cubit.shared());
    openDialog(dialog, this);
}

void TaxStatementsScreen::gstr9()
{
    if (m_cubit->state().busy)
        return;
    auto *dialog = new QDialog(this);
    dialog->setWindowTitle(QStringLiteral("GSTR-9 for which year?"));
    auto *column = new QVBoxLayout(dialog);
    auto *note = new QLabel(
        QStringLiteral("A JSON file in the GST portal's GSTR-9 layout with tables 4, 5, 6, 9, 17 and "
                       "18 filled from your books. Open it in the GSTR-9 offline tool, check it "
                       "against your GSTR-1 and GSTR-3B, complete the other tables, then upload."),
        dialog);
    note->setWordWrap(true);
    AppText::setRoles(note, {AppText::Role::muted, AppText::Role::caption});
    column->addWidget(note);
    auto *years = new QListWidget(dialog);
    years->setObjectName(QStringLiteral("gstr9Years"));
    years->setAccessibleName(QStringLiteral("Financial year"));
    // On 10 July 2026 the rows are 2025-26, 2024-25, 2023-24 and 2022-23.
    for (const QString &year : gstr9Years(m_today())) {
        auto *item = new QListWidgetItem(QStringLiteral("Financial year ") + year, years);
        // The bare year is stored because the row's text has words in front of it and `fetchGstr9`
        // expects just "2025-26".
        item->setData(Qt::UserRole, year);
    }
    // The newest year is preselected, so Enter can take it straight away.
    years->setCurrentRow(0);
    column->addWidget(years);
    // Activation covers the keyboard and the click signal covers a single click, so choosing a row
    // is enough and the dialog needs no buttons.
    connect(years, &QListWidget::itemActivated, dialog, &QDialog::accept);
    connect(years, &QListWidget::itemClicked, dialog, &QDialog::accept);
    auto cubit = m_cubit.shared();
    // Reads the list, a child of the dialog, so the dialog must still exist when this runs.
    openDialog(dialog, this, [years, cubit] {
        if (QListWidgetItem *item = years->currentItem())
            cubit->fetchGstr9(item->data(Qt::UserRole).toString());
    });
}

} // namespace orvane

#include "moc_tax_statements_screen.cpp"
