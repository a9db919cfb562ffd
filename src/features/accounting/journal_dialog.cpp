/*
 * Edits one journal entry in a dialog that mirrors a JournalFormCubit. Typing goes from the boxes
 * to the cubit; its changed signal brings back render, which switches between loading, failure and
 * form and writes the state into the widgets. The form is built anew only for a new formRev;
 * otherwise rows are matched to lines by id, so the focus and cursor stay where they are. Values
 * copied when the form is built tell later whether closing would lose changes.
 */
#include "features/accounting/journal_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "features/accounting/journal_form_cubit.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/field_highlight.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"
#include "shared/state_switcher.h"
#include "shared/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// In pixels: beside a parent window narrower than 760 the dialog covers it whole, otherwise it
// grows to 820 at most.
constexpr int kFullWindowBelow = 760;
constexpr int kMaxWidth = 820;

QWidget *withLabel(const QString &label, QWidget *input)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label, box);
    caption->setBuddy(input);
    AppText::setRoles(caption, {AppText::Role::label, AppText::Role::caption});
    input->setAccessibleName(label);
    input->setParent(box);
    layout->addWidget(caption);
    layout->addWidget(input);
    return box;
}

QLineEdit *amountBox(const QString &placeholder)
{
    auto *box = new QLineEdit;
    box->setAlignment(Qt::AlignRight);
    box->setPlaceholderText(placeholder);
    acceptOnlyNumbers(box);
    tellNumberSlips(box, placeholder);
    return box;
}

void setTextQuietly(QLineEdit *box, const QString &text)
{
    // Each keystroke comes back here through render. Writing the same text again would throw the
    // cursor to the end and drop the selection, so equal text is left alone.
    if (box->text() == text)
        return;
    const QSignalBlocker quiet(box);
    box->setText(text);
}

} // namespace

JournalDialog::JournalDialog(std::shared_ptr<JournalFormCubit> cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
{
    const bool editing = m_cubit->entryId().has_value();
    const QString title = editing ? u"Edit Journal Entry"_s : u"Journal Entry"_s;
    setWindowTitle(title);

    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *heading = new QLabel(title, this);
    AppText::setRole(heading, AppText::Role::title);
    auto *close = new QToolButton(this);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(u"Close"_s);
    close->setAccessibleName(u"Close"_s);
    // The close button stays out of the Tab order; Escape does its work from the keyboard.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(heading, 1);
    head->addWidget(close);
    layout->addLayout(head);

    m_body = new StateSwitcher;
    // The save keys (Ctrl+S, F10) save and Escape closes, wherever the focus is in the dialog; the row keys
    // add a line (Insert) and remove the line the focus is on (Delete, when not typing in a box).
    KeyboardScope *keys = FormKeys::scope(
        m_body,
        [this] {
            // The key obeys the same condition as the button, so it cannot save before the load is
            // done or while a save is under way.
            if (m_save->isEnabled()) {
                auto task = m_cubit->save();
                Q_UNUSED(task);
            }
        },
        [this] { reject(); }, this);
    // A form may have been built earlier while the state is back at loading, so the load status is
    // checked as well.
    keys->setHandler(AppCommand::addRow, [this] {
        if (m_form && m_cubit->state().loadStatus == LoadStatus::success)
            addLineAndFocus();
    });
    keys->setHandler(AppCommand::removeRow, [this] { removeFocusedLine(); });
    layout->addWidget(keys, 1);

    auto *foot = new QHBoxLayout;
    foot->addStretch();
    m_save = new QPushButton(editing ? u"Update"_s : u"Save"_s, this);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    // In a QDialog, Enter presses an auto-default button; without this, Enter in an amount box
    // could save a half-typed entry.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] {
        auto task = m_cubit->save();
        Q_UNUSED(task);
    });
    foot->addWidget(m_save);
    layout->addLayout(foot);

    resize(kMaxWidth, 560);
    connect(m_cubit.get(), &HolderBase::changed, this, &JournalDialog::render);
    // The first render shows whatever state the cubit is already in. It needs m_body and m_save,
    // so it has to come after both are made.
    render();
}

JournalDialog::~JournalDialog()
{
    // The cubit is shared, so letting go of the pointer alone need not end it; it is closed
    // outright.
    m_cubit->close();
}

// Finds the parent's top-level window at each showing and follows its size. Showing again over the
// same window adds no second filter, and a change of window takes the filter off the old one.
// Without a parent nothing is watched and the size set in the constructor stays.
void JournalDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        if (window)
            window->installEventFilter(this);
    }
    fitToWindow();
}

bool JournalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

void JournalDialog::fitToWindow()
{
    if (!m_watchedWindow)
        return;
    const QRect area = m_watchedWindow->geometry();
    if (area.width() < kFullWindowBelow) {
        setGeometry(area);
        return;
    }
    // Leaves 48 pixels of the window free each way. For a window of 800 by 600 and a size hint 400
    // high, the width is min(820, 752) = 752 and the height min(max(400, 480), 552) = 480. In a
    // low window the free margin wins over the 480.
    const int width = std::min(kMaxWidth, area.width() - 48);
    const int height = std::min(std::max(sizeHint().height(), 480), area.height() - 48);
    resize(width, height);
    move(area.center() - QPoint(width / 2, height / 2));
}

// Flattens what the user can enter into one list, so that two states compare with a single ==.
// There are three header texts and three per line, so two lines give nine entries. Adding an empty
// line makes the list longer and therefore counts as a change; a missing account and an empty key
// count as the same.
QStringList JournalDialog::entered(const JournalFormState &s)
{
    QStringList out {s.number, s.date, s.description};
    for (const JournalLineDraft &line : s.lines)
        out << line.account.value_or(QString()) << line.debit << line.credit;
    return out;
}

// The close button and Escape both end here. The dialog closes at once when no entry is loaded or
// nothing differs from m_loaded. Otherwise it asks, and a confirmed discard calls this again with
// m_discarding set, which passes the first test.
void JournalDialog::reject()
{
    const JournalFormState &s = m_cubit->state();
    if (m_discarding || s.loadStatus != LoadStatus::success || entered(s) == m_loaded) {
        QDialog::reject();
        return;
    }
    // The dialog may be gone by the time the question is answered, hence the guarded pointer.
    QPointer<JournalDialog> self(this);
    confirmDiscard(this, [self] {
        if (!self)
            return;
        self->m_discarding = true;
        self->reject();
    });
}

void JournalDialog::render()
{
    const JournalFormState &s = m_cubit->state();
    // Off while submitting too, so a second click cannot save the entry twice.
    m_save->setEnabled(s.loadStatus == LoadStatus::success && s.status != SubmitStatus::submitting);

    switch (s.loadStatus) {
    case LoadStatus::failure: {
        std::weak_ptr<JournalFormCubit> weak = m_cubit;
        // Forgets the form's revision, since the failure view takes its place: the next success
        // then builds a form even if formRev is what it was before.
        m_formRev = -1;
        m_body->show(u"failure"_s, new ErrorRetry(s.error.value_or(u"Could not load"_s), [weak] {
                         if (auto cubit = weak.lock()) {
                             auto task = cubit->load();
                             Q_UNUSED(task);
                         }
                     }));
        break;
    }
    case LoadStatus::success:
        // m_loaded is taken together with the build, so it holds the values before any typing.
        // Later changes with the same formRev only refresh the widgets and leave that baseline
        // alone.
        if (s.formRev != m_formRev) {
            buildForm(s);
            m_formRev = s.formRev;
            m_loaded = entered(s);
        }
        renderForm(s);
        break;
    default:
        // A loading view already shown is kept, so further changes during the load do not replace
        // it.
        if (m_body->key() != u"loading"_s) {
            m_formRev = -1;
            m_body->show(u"loading"_s, new LoadingView);
        }
        break;
    }

    // Only a change of the submit status is answered.
    const int status = static_cast<int>(s.status);
    // m_status is empty at the first render, so the status the cubit starts with is not announced.
    // A failure is shown once: when the next edit renders with the status still at failure,
    // nothing pops up again.
    if (m_status && *m_status != status) {
        if (s.status == SubmitStatus::failure) {
            showError(this, s.error.value_or(QString()));
        } else if (s.status == SubmitStatus::success) {
            if (wasDropped(this))
                return;
            // The notice goes on the parent, because accept closes this dialog.
            if (parentWidget())
                showSuccess(parentWidget(), u"Journal entry saved"_s);
            accept();
        }
    }
    m_status = status;
}

void JournalDialog::buildForm(const JournalFormState &s)
{
    // The rows in these belong to the form being replaced. Clearing them first makes renderLines
    // build every row anew instead of writing to the old widgets.
    m_lines.clear();
    m_lineOrder.clear();
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget;
    m_form = form;
    auto *column = new QVBoxLayout(form);

    auto *top = new QHBoxLayout;
    m_number = new QLineEdit;
    m_number->setText(s.number);
    // textEdited fires for typing only, so text set by the code does not come back as an edit.
    connect(m_number, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_cubit->numberChanged(text); });
    m_numberHighlight = new FieldHighlight(u"number"_s, withLabel(u"Journal No."_s, m_number));
    top->addWidget(m_numberHighlight, 1);
    m_date = new DateField(u"Date"_s, s.date, [this](const QString &iso) { m_cubit->dateChanged(iso); });
    top->addWidget(m_date, 1, Qt::AlignTop);
    m_narration = new QLineEdit;
    m_narration->setPlaceholderText(u"What this entry is for"_s);
    m_narration->setText(s.description);
    connect(m_narration, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_cubit->descriptionChanged(text); });
    top->addWidget(withLabel(u"Narration"_s, m_narration), 2, Qt::AlignTop);
    column->addLayout(top);

    auto *lines = new QWidget;
    m_linesLayout = new QVBoxLayout(lines);
    m_linesLayout->setContentsMargins(0, 8, 0, 0);
    m_linesLayout->setSpacing(4);
    column->addWidget(lines);

    auto *totalsRow = new QWidget;
    auto *totalsLine = new QHBoxLayout(totalsRow);
    totalsLine->setContentsMargins(0, 0, 0, 0);
    m_addLine = new QPushButton(u"Add line"_s);
    AppButtons::apply(m_addLine, AppButtons::Style::outlined);
    m_addLine->setAutoDefault(false);
    connect(m_addLine, &QPushButton::clicked, this, &JournalDialog::addLineAndFocus);
    m_totals = new QLabel;
    m_totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppText::setRole(m_totals, AppText::Role::strong);
    totalsLine->addWidget(m_addLine);
    totalsLine->addStretch();
    totalsLine->addWidget(m_totals);
    m_totalsHighlight = new FieldHighlight(u"lines"_s, totalsRow, {u"totals"_s});
    column->addWidget(m_totalsHighlight);

    m_difference = new QLabel;
    m_difference->setAlignment(Qt::AlignRight);
    AppText::setRoles(m_difference, {AppText::Role::negative, AppText::Role::strong});
    column->addWidget(m_difference);
    m_tip = new QLabel(u"Tip: add your own accounts (e.g. Furniture, Capital) under Accounting › Accounts to "
                       "post to them here."_s);
    m_tip->setWordWrap(true);
    AppText::setRoles(m_tip, {AppText::Role::muted, AppText::Role::caption});
    column->addWidget(m_tip);
    column->addStretch();

    m_scroll->setWidget(form);
    m_body->show(u"content"_s, m_scroll);
    renderLines(s);

    // The first field takes the focus once the form stands, unless the user is already in the dialog's form.
    QTimer::singleShot(0, m_number, [number = m_number] {
        // m_number is the timer's context object, so the call is dropped if the form is replaced
        // before it fires.
        QWidget *focus = QApplication::focusWidget();
        // A push button with the focus does not count as the user being in the form, so Save or
        // Add line gives way to the number box.
        if (!focus || !number->window()->isAncestorOf(focus) || qobject_cast<QPushButton *>(focus))
            number->setFocus(Qt::OtherFocusReason);
    });
}

// Makes the widgets of one line and ties them to the cubit by the line's id, not its position, so
// they still reach the right line after others are removed. The row is not placed yet; renderLines
// puts it into the layout.
JournalDialog::LineRow JournalDialog::makeLine(int id)
{
    LineRow row;
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    row.account = new QComboBox;
    row.account->setPlaceholderText(u"Account"_s);
    row.account->setMinimumContentsLength(18);
    WheelGuard::markGridCell(row.account); // Up and Down move between the lines, never to another account
    // Unlike textEdited, this signal also fires when code changes the choice, which is why
    // fillAccounts blocks it. An index of -1 is passed on as no account.
    connect(row.account, &QComboBox::currentIndexChanged, this, [this, id, box = row.account](int index) {
        m_cubit->accountChanged(
            id, index < 0 ? std::nullopt : std::optional<QString>(box->itemData(index).toString()));
    });
    row.debit = amountBox(u"Debit"_s);
    connect(row.debit, &QLineEdit::textEdited, this,
            [this, id](const QString &text) { m_cubit->debitChanged(id, text); });
    row.credit = amountBox(u"Credit"_s);
    connect(row.credit, &QLineEdit::textEdited, this,
            [this, id](const QString &text) { m_cubit->creditChanged(id, text); });
    row.remove = new QToolButton;
    row.remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    row.remove->setToolTip(u"Remove line"_s);
    // Queued: the click removes the row that holds the button.
    connect(
        row.remove, &QToolButton::clicked, this,
        [this, id] {
            // The place is read before the removal, as the id is not in the order afterwards. The
            // focus then goes to the line that moved up into it, or to the new last one: with
            // three lines, removing index 2 gives min(2, 1) = 1.
            const int at = m_lineOrder.indexOf(id);
            m_cubit->removeLine(id);
            if (const LineRow *next = lineAt(std::min<int>(at, m_lineOrder.size() - 1)))
                next->account->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
    layout->addWidget(row.account, 3);
    layout->addWidget(row.debit, 1);
    layout->addWidget(row.credit, 1);
    layout->addWidget(row.remove);
    row.highlight = new FieldHighlight(u"line:"_s + QString::number(id), line);
    return row;
}

void JournalDialog::fillAccounts(QComboBox *box, const JournalFormState &s, const std::optional<QString> &key)
{
    // Clearing and refilling the box would emit index changes; the -1 from clear() would reach the
    // cubit as "no account" and wipe the line's choice.
    const QSignalBlocker quiet(box);
    const auto options = s.accountOptions();
    // The list is refilled only when a key, a label, the order or the count differs, since this
    // runs for every line on every render.
    bool same = box->count() == options.size();
    for (int i = 0; same && i < options.size(); ++i)
        same = box->itemData(i).toString() == options.at(i).first && box->itemText(i) == options.at(i).second;
    if (!same) {
        box->clear();
        for (const auto &[value, label] : options)
            box->addItem(label, value);
    }
    // A key no longer offered shows an empty choice but stays the line's key.
    box->setCurrentIndex(key ? box->findData(*key) : -1);
}

// Brings the rows in step with the lines: makes or updates a row for each line, drops the rows
// whose line is gone, then puts the rest in order. Matching by id keeps the box the user is typing
// in.
void JournalDialog::renderLines(const JournalFormState &s)
{
    QList<int> order;
    for (const JournalLineDraft &line : s.lines) {
        order << line.id;
        auto found = m_lines.find(line.id);
        if (found == m_lines.end()) {
            LineRow row = makeLine(line.id);
            // Amounts are written only into a new row or after a change of rev; at other times the
            // boxes keep what the user typed.
            row.rev = line.rev;
            setTextQuietly(row.debit, line.debit);
            setTextQuietly(row.credit, line.credit);
            found = m_lines.insert(line.id, row);
        } else if (found->rev != line.rev) {
            // The holder emptied a side: the boxes show what it holds now.
            found->rev = line.rev;
            setTextQuietly(found->debit, line.debit);
            setTextQuietly(found->credit, line.credit);
        }
        fillAccounts(found->account, s, line.account);
    }
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        // deleteLater leaves the widgets alive until the event being handled is over, as the
        // removal may have started from a key press inside this very row. Hiding takes the row out
        // of sight meanwhile.
        it->highlight->hide();
        it->highlight->deleteLater();
        it = m_lines.erase(it);
    }
    // Layout and Tab order are touched only when the sequence has changed, so plain typing leaves
    // them alone.
    if (order != m_lineOrder) {
        for (int i = 0; i < order.size(); ++i) {
            FieldHighlight *row = m_lines.value(order.at(i)).highlight;
            // Going up from 0, each row lands at its own index and rows awaiting deletion are
            // pushed behind. With rows 1, 2, 3 and 2 removed, row 3 is inserted at index 1, which
            // leaves 1, 3, 2.
            m_linesLayout->removeWidget(row);
            m_linesLayout->insertWidget(i, row);
        }
        m_lineOrder = order;
        // Tab order follows what is shown: the header fields, the lines in order, Add line, Save.
        QList<QWidget *> chain {m_number, m_date->editor(), m_narration};
        for (int id : order) {
            const LineRow &row = m_lines[id];
            chain << row.account << row.debit << row.credit << row.remove;
        }
        chain << m_addLine << m_save;
        // Each call puts one widget right after the other, so the pairs have to be linked from
        // front to back.
        for (int i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
    for (int i = 0; i < order.size(); ++i) {
        const LineRow &row = m_lines[order.at(i)];
        const QString n = QString::number(i + 1);
        row.account->setAccessibleName(u"Line "_s + n + u" account"_s);
        row.debit->setAccessibleName(u"Line "_s + n + u" debit"_s);
        row.credit->setAccessibleName(u"Line "_s + n + u" credit"_s);
        row.remove->setAccessibleName(u"Remove line "_s + n);
    }
}

void JournalDialog::renderForm(const JournalFormState &s)
{
    if (!m_form)
        return;
    setTextQuietly(m_number, s.number);
    setTextQuietly(m_narration, s.description);
    if (m_date->value() != s.date)
        m_date->setValue(s.date);
    renderLines(s);
    // Every highlight is handed the current issue, whichever field it concerns, so one that marked
    // an earlier issue also learns that it has changed.
    m_numberHighlight->setIssue(s.issue);
    for (const LineRow &row : std::as_const(m_lines))
        row.highlight->setIssue(s.issue);
    m_totalsHighlight->setIssue(s.issue);
    m_totals->setText(u"Debit "_s + money(s.debitTotal()) + u"   Credit "_s + money(s.creditTotal()));
    // Shown without its sign, so the label does not tell which side is larger. It hides only at
    // exactly 0 and so relies on difference() giving that for a balanced entry.
    const double difference = s.difference();
    m_difference->setText(u"Out by "_s + money(std::abs(difference)));
    m_difference->setVisible(difference != 0);
    m_tip->setVisible(s.ledgerAccounts.isEmpty());
}

void JournalDialog::addLineAndFocus()
{
    // A copy, not a reference: addLine changes the state, and the size from before is needed to
    // tell whether a line was really added.
    const QList<JournalLineDraft> before = m_cubit->state().lines;
    m_cubit->addLine();
    const QList<JournalLineDraft> &after = m_cubit->state().lines;
    if (after.size() > before.size()) {
        // The cubit's changed signal has run render by now, so the new line has its row; if it has
        // none, the focus stays where it is.
        if (const auto found = m_lines.constFind(after.last().id); found != m_lines.cend())
            found->account->setFocus(Qt::OtherFocusReason);
    }
}

// Looks for the row that contains the focused widget, so the command works from any of its boxes
// or its button. With the focus outside the lines nothing is removed.
void JournalDialog::removeFocusedLine()
{
    QWidget *focus = QApplication::focusWidget();
    for (int i = 0; focus && i < m_lineOrder.size(); ++i) {
        const LineRow &row = m_lines[m_lineOrder.at(i)];
        if (row.highlight->isAncestorOf(focus)) {
            // `row` refers into m_lines and may be erased by this call, so only the index is used
            // afterwards.
            m_cubit->removeLine(m_lineOrder.at(i));
            if (const LineRow *next = lineAt(std::min<int>(i, m_lineOrder.size() - 1)))
                next->account->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Turns a shown position into its row. Callers may pass -1, which their min() gives when no line
// is left, and get null. The pointer leads into m_lines and must not be kept across a change of
// the lines.
const JournalDialog::LineRow *JournalDialog::lineAt(int index) const
{
    if (index < 0 || index >= m_lineOrder.size())
        return nullptr;
    const auto found = m_lines.constFind(m_lineOrder.at(index));
    return found == m_lines.cend() ? nullptr : &*found;
}

// Takes the position as shown, counted from 0, and gives null outside the lines; the next three
// accessors do the same.
QComboBox *JournalDialog::accountBox(int index) const
{
    const LineRow *row = lineAt(index);
    return row ? row->account : nullptr;
}

QLineEdit *JournalDialog::debitBox(int index) const
{
    const LineRow *row = lineAt(index);
    return row ? row->debit : nullptr;
}

QLineEdit *JournalDialog::creditBox(int index) const
{
    const LineRow *row = lineAt(index);
    return row ? row->credit : nullptr;
}

QToolButton *JournalDialog::removeButton(int index) const
{
    const LineRow *row = lineAt(index);
    return row ? row->remove : nullptr;
}

FieldHighlight *JournalDialog::highlightOf(const QString &key) const
{
    if (key == u"number"_s)
        return m_numberHighlight;
    // One highlight answers to both keys, matching the two it was made with in buildForm.
    if (key == u"lines"_s || key == u"totals"_s)
        return m_totalsHighlight;
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
        // The number is the line's id, not its position: "line:7" is the line with id 7, wherever
        // it stands.
        if (u"line:"_s + QString::number(it.key()) == key)
            return it->highlight;
    }
    return nullptr;
}

JournalDialog *showJournalForm(QWidget *parent, AccountingRepository &accounting,
                               CashBankRepository &cashBank, std::optional<QString> entryId)
{
    auto cubit = std::make_shared<JournalFormCubit>(accounting, cashBank, std::move(entryId));
    auto *dialog = new JournalDialog(cubit, parent);
    openDialog(dialog, parent);
    // The load starts after the dialog is open, so its outcome is rendered there, and the dialog
    // is returned without waiting for it. The repositories are passed on by reference to the
    // cubit, which works with them while the dialog is open.
    auto task = cubit->load();
    Q_UNUSED(task);
    return dialog;
}

} // namespace orvane

#include "moc_journal_dialog.cpp"
