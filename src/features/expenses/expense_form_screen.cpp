/*
 * Draws the form for one expense and turns what the user types or picks into calls on an
 * ExpenseFormCubit. Control runs in a circle: a widget's signal calls the cubit, the cubit
 * publishes a state, and render writes that state back into the widgets, with m_rendering set so
 * that the writing isn't taken for typing. The form is built on the first loaded state; item rows
 * are kept by line id and matched to the state on later renders. A save is answered through the
 * state too, and bills added to the form are linked to the saved expense before the page closes.
 */
#include "features/expenses/expense_form_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/pick_on_enter.h"
#include "data/models/gst.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "features/expenses/expense_category_dialog.h"
#include "features/expenses/expense_fields.h"
#include "features/expenses/expense_form_cubit.h"
#include "shared/app_icons.h"
#include "shared/attachments_commit.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"
#include "shared/bank_account_field.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/field_highlight.h"
#include "shared/format.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/split_parts_binding.h"
#include "shared/split_parts_editor.h"
#include "shared/state_switcher.h"
#include "shared/wheel_guard.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// categoryPicked knows this entry by its data not being a string, as the categories carry their
// string ids. The type is what matters, so the data here must stay a non-string.
constexpr int kAddCategory = -2; // the data of the "+ Add new category" entry
// Sits one above Qt::UserRole because the suggestion model keeps the plain item name there for the
// completer to match.
constexpr int kItemIndexRole = Qt::UserRole + 1;
constexpr int kWideFrom = 900;

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

// The first entry carries an invalid QVariant, which the row's handler reads back as "no rate".
// That keeps a missing rate apart from a rate of 0, and showRate counts on this entry being at
// index 0.
void fillGstChoice(QComboBox *box)
{
    box->addItem(gstRateLabel(std::nullopt, GstNoRateLabel::Lines), QVariant());
    for (double rate : gstRateChoices())
        box->addItem(gstRateLabel(rate), rate);
}

void showRate(QComboBox *box, std::optional<double> rate)
{
    int index = 0;
    if (rate) {
        // Starts at 1 because the entry at 0 has no data, and an invalid QVariant converts to 0.0:
        // a line with a rate of 0 would otherwise match the "no rate" entry.
        for (int i = 1; i < box->count(); ++i) {
            if (box->itemData(i).toDouble() == *rate)
                index = i;
        }
    }
    // Setting the index in code doesn't emit activated, the signal the row listens to, so showing
    // a rate is not reported to the cubit as a choice.
    box->setCurrentIndex(index);
}

QLabel *grey(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppText::setRoles(label, {AppText::Role::muted, AppText::Role::caption, AppText::Role::strong});
    return label;
}

} // namespace

// One item line's widgets, kept by the line's id.
struct ExpenseFormScreen::Row
{
    // The outermost widget of the row: m_rowsLayout holds it, and renderLines hides and deletes it
    // to take the row off the form.
    FieldHighlight *highlight = nullptr;
    QWidget *widget = nullptr;
    QLabel *number = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *qty = nullptr;
    QLineEdit *price = nullptr;
    QComboBox *gst = nullptr;
    // What is shown or hidden with the firm's GST flag: the box itself in the wide layout, the box
    // together with its caption in the narrow one.
    QWidget *gstBox = nullptr;
    QLabel *amount = nullptr;
    // The line revision last written into the fields. It is -1 until fillRow has run, and
    // renderLines compares it with the line's own to decide whether to write again.
    int rev = -1;
};

// Sets up only the frame around the form: title bar, keyboard scope with the switcher inside, and
// bottom bar. The fields are made by buildForm when render first sees a loaded state, so nothing
// here may touch them.
ExpenseFormScreen::ExpenseFormScreen(Deps deps, std::optional<QString> categoryId, std::optional<QString> id,
                                     QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_id(id)
    , m_cubit(std::make_shared<ExpenseFormCubit>(m_deps.expenses, m_deps.cashBank, m_deps.bus,
                                                 std::move(categoryId), std::move(id), m_deps.firm))
    , m_switcher(new StateSwitcher)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *titleBar = new QWidget(this);
    auto *titleLine = new QHBoxLayout(titleBar);
    auto *close = new QToolButton(titleBar);
    close->setIcon(AppIcons::named(u"close"_s));
    close->setToolTip(u"Close"_s);
    close->setAccessibleName(u"Close"_s);
    close->setFocusPolicy(Qt::NoFocus); // Esc closes; the form opens on its first field
    connect(close, &QToolButton::clicked, this, &ExpenseFormScreen::closePage);
    titleLine->addWidget(close);
    auto *title = new QLabel(u"Expense"_s, titleBar);
    AppText::setRole(title, AppText::Role::display);
    titleLine->addWidget(title, 1);
    outer->addWidget(titleBar);

    // Ctrl+S saves (and, on a new expense, the save-and-new key saves and starts the next); the add-row key
    // adds a row and puts the cursor in it, as the button does; Esc leaves.
    KeyboardScope::Handlers handlers {{AppCommand::save,
                                       [this] {
                                           save(false);
                                       }},
                                      {AppCommand::addRow,
                                       [this] {
                                           addRow();
                                       }},
                                      {AppCommand::cancel, [this] {
                                           leave([this] { closePage(); });
                                       }}};
    // The key is registered only for a new expense, matching the button below; save refuses the
    // combination as well, so an existing expense can't be saved and then started afresh.
    if (!m_id)
        handlers.insert(AppCommand::saveAndComplete, [this] { save(true); });
    outer->addWidget(new KeyboardScope(u"Expense"_s, handlers, m_switcher, this), 1);

    m_bottomBar = new QFrame(this);
    m_bottomBar->setProperty("card", true);
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->addStretch();
    if (!m_id) {
        m_saveNew = new QPushButton(u"Save && New"_s, m_bottomBar);
        m_saveNew->setObjectName(u"saveNew"_s);
        m_saveNew->setAccessibleName(u"Save & New"_s);
        AppButtons::apply(m_saveNew, AppButtons::Style::outlined);
        connect(m_saveNew, &QPushButton::clicked, this, [this] { save(true); });
        bar->addWidget(m_saveNew);
    }
    m_save = new QPushButton(m_id ? u"Update"_s : u"Save"_s, m_bottomBar);
    m_save->setObjectName(u"save"_s);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    connect(m_save, &QPushButton::clicked, this, [this] { save(false); });
    bar->addWidget(m_save);
    // Hidden until render has a loaded form to save; a loading or failed page has no save buttons.
    m_bottomBar->hide();
    outer->addWidget(m_bottomBar);

    // The bills need both the file store and the file dialogs. Without either, m_attachments stays
    // null and buildForm leaves the field out, so this has to come before the first render.
    if (m_deps.files && m_deps.fileDialogs) {
        m_attachments = std::make_shared<AttachmentsCubit>(*m_deps.files, m_id, u"expense"_s);
        auto attachmentsTask = m_attachments->load();
        Q_UNUSED(attachmentsTask);
    }
    // Bound before load starts, so that the states published while loading reach render. The
    // coroutine runs on after its task handle goes out of scope, and its result arrives as a
    // state.
    m_cubit.bind(this, &ExpenseFormScreen::render);
    auto task = m_cubit->load();
    Q_UNUSED(task);
    // Draws the state as it stands now, so the page shows something without waiting for the next
    // one.
    render(m_cubit->state());
}

// Deletes the Row structs, which are plain memory owned by m_rows. The widgets they point to
// belong to their Qt parents and go with the form.
ExpenseFormScreen::~ExpenseFormScreen()
{
    if (m_attachments)
        m_attachments->close();
    qDeleteAll(m_rows);
}

// Starts a save and returns at once; the outcome comes back through render and reactToSubmit. Once
// m_leaving is set the expense has been entered and the page is on its way out, so both the keys
// and the buttons end here without effect.
void ExpenseFormScreen::save(bool andNew)
{
    if ((andNew && m_id) || m_leaving)
        return;
    auto task = m_cubit->save(andNew);
    Q_UNUSED(task);
}

// Counts on the cubit publishing during addLine: render has then already made the new row and put
// its id last in m_rowOrder. The name field is also the timer's context, so the focus call is
// dropped if the row goes away first.
void ExpenseFormScreen::addRow()
{
    m_cubit->addLine();
    // After the key or click that asked for it is over, so nothing takes the focus back.
    if (!m_rowOrder.isEmpty())
        QTimer::singleShot(
            0, m_rows.value(m_rowOrder.last())->name,
            [name = m_rows.value(m_rowOrder.last())->name] { name->setFocus(Qt::OtherFocusReason); });
}

void ExpenseFormScreen::closePage()
{
    if (m_deps.close)
        m_deps.close();
}

// Runs the given action at once when nothing would be lost, and otherwise only after the user
// agrees to discard. A bill without an id counts as a change of its own, since the cubit's
// hasChanges knows the form's fields and not the bills.
void ExpenseFormScreen::leave(std::function<void()> then)
{
    // Bills added to a new expense are linked only by its save: leaving drops them with the rest.
    const bool unlinkedBills = m_attachments
        && std::any_of(m_attachments->state().items.cbegin(), m_attachments->state().items.cend(),
                       [](const AttachmentDraft &bill) { return !bill.id; });
    if (!m_cubit->hasChanges() && !unlinkedBills) {
        then();
        return;
    }
    // The question is answered later, when the screen may be gone or no longer on show; in both
    // cases the action must not run.
    QPointer<ExpenseFormScreen> self(this);
    confirmDiscard(this, [self, then = std::move(then)] {
        if (self && self->isVisible())
            then();
    });
}

// Finds a row's input by line id and the name of the column. The result is null for an id that has
// no row and for a name other than the four below.
QWidget *ExpenseFormScreen::lineInput(int id, const QString &which) const
{
    const Row *row = m_rows.value(id);
    if (!row)
        return nullptr;
    if (which == u"name"_s)
        return row->name;
    if (which == u"qty"_s)
        return row->qty;
    if (which == u"price"_s)
        return row->price;
    if (which == u"gst"_s)
        return row->gst;
    return nullptr;
}

// Looks through the fixed parts of the form first and then the item rows, whose keys have the form
// "row:" and the line id, as in "row:7". Returns null when no part has that key.
FieldHighlight *ExpenseFormScreen::highlightOf(const QString &key) const
{
    for (FieldHighlight *h : m_highlights) {
        if (h->objectName() == key)
            return h;
    }
    for (const Row *row : m_rows) {
        if (row->highlight->objectName() == key)
            return row->highlight;
    }
    return nullptr;
}

// Brings the whole page in line with the state, and runs again for each one published, keystrokes
// included. It must therefore leave alone whatever the user may be in the middle of: texts are
// rewritten only for a new revision and lists rebuilt only when their content changed.
void ExpenseFormScreen::render(const ExpenseFormState &s)
{
    // Only a page without a form shows the loading view. When loading begins again with the form
    // up, the check for success further down returns early and the form stays as it is.
    if (s.loadStatus == LoadStatus::loading && !m_form) {
        if (m_switcher->key() != u"loading"_s)
            m_switcher->show(u"loading"_s, new LoadingView);
        m_bottomBar->hide();
        return;
    }
    if (s.loadStatus == LoadStatus::failure) {
        // The retry button holds the cubit weakly, so a press can't reach a cubit that has gone
        // and the error view doesn't keep one alive.
        std::weak_ptr<ExpenseFormCubit> weak = m_cubit.shared();
        m_switcher->show(u"failure"_s, new ErrorRetry(s.error.value_or(u"Could not load"_s), [weak] {
                             if (auto cubit = weak.lock()) {
                                 auto task = cubit->load();
                                 Q_UNUSED(task);
                             }
                         }));
        // The error view takes the form's place, so each pointer into the old form is forgotten
        // here. The reset revision and the emptied signatures matter as much: without them the
        // next form would be built but its texts, categories and suggestions taken for already
        // shown and left blank.
        m_form = nullptr;
        qDeleteAll(m_rows);
        m_rows.clear();
        m_rowOrder.clear();
        m_highlights.clear();
        m_formRev = -1;
        m_categorySignature.clear();
        m_suggestionsSignature.clear();
        m_bottomBar->hide();
        return;
    }
    if (s.loadStatus != LoadStatus::success)
        return;
    const bool first = !m_form;
    if (first) {
        m_form = buildForm();
        m_switcher->show(u"content"_s, m_form);
    }
    m_bottomBar->show();
    // Some signals also fire when a value is set in code, such as textChanged and toggled; their
    // handlers check this flag, or each render would be sent back to the cubit as an edit.
    // Handlers on textEdited and activated need no check for that, as those fire for the user
    // alone.
    m_rendering = true;
    // True when the state holds texts the user didn't type here, as after a load or a Save & New.
    // On a plain keystroke the revision is unchanged and the fields are skipped, because setting
    // the text again would throw the cursor to the end.
    const bool retype = s.formRev != m_formRev;
    m_formRev = s.formRev;
    renderCategories(s);
    if (retype) {
        m_number->setText(s.number);
        m_date->setValue(s.date);
        m_description->setPlainText(s.description);
        m_gstin->setText(s.supplierGstin);
    }
    m_priceModeLine->setVisible(s.gstEnabled);
    m_priceMode->setCurrentIndex(s.pricesIncludeTax ? 1 : 0);
    renderLines(s, retype);
    // A payment mode that isn't among the listed ones is added under its own name, so an expense
    // that carries it shows it instead of an empty choice.
    const int modeIndex = m_mode->findData(s.paymentMode);
    if (modeIndex < 0)
        m_mode->addItem(s.paymentMode, s.paymentMode);
    m_mode->setCurrentIndex(m_mode->findData(s.paymentMode));
    QList<BankAccountField::Account> accounts;
    for (const BankAccount &a : s.bankAccounts)
        accounts << BankAccountField::Account {a.id, a.name};
    m_bank->update(accounts, s.bankAccountId);
    // The account choice is shown only for modes that go through a bank; its selection is kept up
    // to date even while hidden.
    m_bank->setVisible(modeUsesBank(s.paymentMode));
    // With a total of 1000 and extra parts of 300, the first share shown is 700. It is worked out
    // on each render, so it follows edits to the lines as well as to the parts.
    m_parts->setParts(s.extraParts, s.bankAccounts);
    // The main payment type pays what the parts leave of the total, as the save sends it.
    m_parts->setFirstShare(s.paymentMode, roundMoney(s.total() - s.extraPartsTotal()));
    m_supplier->setVisible(s.gstEnabled);
    // Index 0 is "Same as mine". It stands for an expense with no supplier state, and also takes
    // over when the code isn't found in the list and findData gives -1.
    const int stateIndex = s.supplierState ? m_state->findData(*s.supplierState) : 0;
    m_state->setCurrentIndex(stateIndex < 0 ? 0 : stateIndex);
    renderTotals(s);
    const bool busy = s.submitStatus == SubmitStatus::submitting;
    m_save->setEnabled(!busy && !m_leaving);
    m_save->setText(busy ? u"…"_s : (m_id ? u"Update"_s : u"Save"_s));
    if (m_saveNew)
        m_saveNew->setEnabled(!busy && !m_leaving);
    // Lowered before the steps below, which move focus, show messages and start the linking of
    // files but write no form values.
    m_rendering = false;
    orderTabs();
    renderIssue(s);
    reactToSubmit(s);
    if (first)
        QTimer::singleShot(0, m_category,
                           [category = m_category] { category->setFocus(Qt::OtherFocusReason); });
}

// Makes the widgets and their connections but leaves filling them to render. m_wide is settled
// here for the life of this form, and makeRow reads it for rows added later, so that these match
// the header built now.
QWidget *ExpenseFormScreen::buildForm()
{
    // The wide layout from 900 pixels on, as the window stands when the form first shows.
    m_wide = isWindow() || window()->width() >= kWideFrom;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    scroll->setWidget(page);

    // Card 1: category, number and date.
    auto *head = card(page);
    auto *headLayout = new QBoxLayout(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, head);
    m_category = new QComboBox(head);
    m_category->setObjectName(u"category"_s);
    if (m_wide)
        m_category->setFixedWidth(300);
    connect(m_category, &QComboBox::activated, this, &ExpenseFormScreen::categoryPicked);
    m_category->installEventFilter(this);
    auto *categoryHighlight =
        new FieldHighlight(u"category"_s, expenseLabelled(u"Expense Category *"_s, m_category), {}, head);
    categoryHighlight->setObjectName(u"category"_s);
    m_highlights << categoryHighlight;
    auto *left = new QVBoxLayout;
    left->addWidget(categoryHighlight);
    left->addStretch();
    headLayout->addLayout(left, 3);
    auto *right = new QVBoxLayout;
    m_number = new QLineEdit(head);
    m_number->setObjectName(u"number"_s);
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString &t) { m_cubit->numberChanged(t); });
    right->addWidget(expenseLabelled(u"Expense No"_s, m_number));
    m_date = new DateField(
        u"Date"_s, m_cubit->state().date,
        [this](const QString &iso) {
            if (!m_rendering)
                m_cubit->dateChanged(iso);
        },
        head);
    right->addWidget(m_date);
    headLayout->addLayout(right, 2);
    column->addWidget(head);

    // Card 2: the item lines.
    auto *lines = card(page);
    auto *linesLayout = new QVBoxLayout(lines);
    m_priceModeLine = new QWidget(lines);
    auto *priceLine = new QHBoxLayout(m_priceModeLine);
    priceLine->setContentsMargins(0, 0, 0, 0);
    auto *priceCaption = new QLabel(u"Prices are entered"_s, m_priceModeLine);
    priceLine->addWidget(priceCaption);
    m_priceMode = new QComboBox(m_priceModeLine);
    m_priceMode->setAccessibleName(u"Prices are entered"_s);
    // The order is fixed: render selects index 1 for prices with tax and 0 for prices without.
    m_priceMode->addItem(u"Without Tax"_s, false);
    m_priceMode->addItem(u"With Tax"_s, true);
    priceCaption->setBuddy(m_priceMode);
    connect(m_priceMode, &QComboBox::activated, this,
            [this](int index) { m_cubit->pricesIncludeTaxChanged(m_priceMode->itemData(index).toBool()); });
    priceLine->addWidget(m_priceMode);
    priceLine->addStretch();
    linesLayout->addWidget(m_priceModeLine);
    if (m_wide) {
        m_header = new QWidget(lines);
        // The widths mirror those in makeRow's wide line: 28 pixels for the number, then stretches
        // of 8, 2, 3, 3 and 3, with 32 pixels at the end in place of the remove button. A change
        // to one must be made in the other, or the headings drift off their columns.
        auto *grid = new QHBoxLayout(m_header);
        grid->setContentsMargins(6, 0, 6, 0);
        auto *hash = grey(u"#"_s, m_header);
        hash->setFixedWidth(28);
        grid->addWidget(hash);
        grid->addWidget(grey(u"ITEM"_s, m_header), 8);
        grid->addWidget(grey(u"QTY"_s, m_header), 2);
        grid->addWidget(grey(u"PRICE/UNIT"_s, m_header), 3);
        m_gstHeading = grey(u"GST %"_s, m_header);
        grid->addWidget(m_gstHeading, 3);
        auto *amount = grey(u"AMOUNT"_s, m_header);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(amount, 3);
        grid->addSpacing(32);
        linesLayout->addWidget(m_header);
    }
    // One model serves the completers of all rows, so renderLines refills it once for the whole
    // table. It has to exist before the first row is made.
    m_suggestions = new QStandardItemModel(lines);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    linesLayout->addLayout(m_rowsLayout);
    auto *divider = new QFrame(lines);
    divider->setFrameShape(QFrame::HLine);
    linesLayout->addWidget(divider);
    auto *foot = new QHBoxLayout;
    auto *addRow = new QPushButton(AppIcons::named(u"add"_s), u"ADD ROW"_s, lines);
    m_addRow = addRow;
    addRow->setObjectName(u"addRow"_s);
    addRow->setAutoDefault(false);
    AppButtons::apply(addRow, AppButtons::Style::outlined);
    connect(addRow, &QPushButton::clicked, this, &ExpenseFormScreen::addRow);
    foot->addWidget(addRow);
    foot->addStretch();
    m_linesTotal = new QLabel(lines);
    m_linesTotal->setObjectName(u"linesTotal"_s);
    foot->addWidget(m_linesTotal);
    linesLayout->addLayout(foot);
    auto *linesHighlight = new FieldHighlight(u"items"_s, lines, {}, page);
    linesHighlight->setObjectName(u"items"_s);
    m_highlights << linesHighlight;
    column->addWidget(linesHighlight);

    // Card 3: the payment and the totals.
    auto *money = card(page);
    // In the narrow layout the card is stacked from the bottom up: the totals, though added
    // second, stand above the payment fields.
    auto *moneyLayout = new QBoxLayout(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop, money);
    auto *payment = new QWidget(money);
    auto *paymentLayout = new QVBoxLayout(payment);
    paymentLayout->setContentsMargins(0, 0, 0, 0);
    m_mode = new QComboBox(payment);
    m_mode->setObjectName(u"paymentMode"_s);
    for (const PaymentModeLabel &m : paymentModeLabels())
        m_mode->addItem(m.label, m.mode);
    connect(m_mode, &QComboBox::activated, this,
            [this](int index) { m_cubit->paymentModeChanged(m_mode->itemData(index).toString()); });
    paymentLayout->addWidget(expenseLabelled(u"Payment Type"_s, m_mode));
    m_bank = new BankAccountField(
        {}, std::nullopt,
        [this](const QString &id) {
            if (!m_rendering)
                m_cubit->bankAccountChanged(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        },
        payment);
    paymentLayout->addWidget(m_bank);
    m_parts = new SplitPartsEditor(payment);
    bindSplitParts(m_parts, this, m_cubit.get(), &m_rendering);
    paymentLayout->addWidget(m_parts);

    m_supplier = new QWidget(payment);
    m_supplier->setMaximumWidth(460);
    auto *supplierLine = new QHBoxLayout(m_supplier);
    supplierLine->setContentsMargins(0, 0, 0, 0);
    m_gstin = new QLineEdit(m_supplier);
    m_gstin->setObjectName(u"supplierGstin"_s);
    connect(m_gstin, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The letters show capitalised as they are typed.
        const int cursor = m_gstin->cursorPosition();
        // setText puts the cursor at the end, so a letter corrected in the middle needs the old
        // position restored. It doesn't emit textEdited, so this handler isn't entered a second
        // time.
        if (text != text.toUpper()) {
            m_gstin->setText(text.toUpper());
            m_gstin->setCursorPosition(cursor);
        }
        m_cubit->supplierGstinChanged(text);
    });
    supplierLine->addWidget(expenseLabelled(u"Supplier GSTIN (optional)"_s, m_gstin));
    m_state = new QComboBox(m_supplier);
    m_state->setObjectName(u"supplierState"_s);
    // The empty data is read back by the handler below as "no state chosen", where the other
    // entries give their state code.
    m_state->addItem(u"Same as mine"_s, QVariant());
    for (const GstState &state : gstStateCodes())
        m_state->addItem(state.name, state.code);
    connect(m_state, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_state->itemData(index);
        m_cubit->supplierStateChanged(code.isValid() ? std::optional<QString>(code.toString())
                                                     : std::nullopt);
    });
    supplierLine->addWidget(expenseLabelled(u"Supplier state"_s, m_state, u"Another state = IGST"_s));
    paymentLayout->addWidget(m_supplier);

    m_description = new QPlainTextEdit(payment);
    m_description->setObjectName(u"description"_s);
    // By default a text edit takes Tab as a character to insert; the focus would then be caught
    // here and never reach the fields after it.
    m_description->setTabChangesFocus(true);
    m_description->setMinimumHeight(44);
    m_description->setMaximumHeight(88);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_rendering)
            m_cubit->descriptionChanged(m_description->toPlainText());
    });
    paymentLayout->addWidget(expenseLabelled(u"Description"_s, m_description));

    if (m_attachments) {
        m_attachmentsField =
            new AttachmentsField(m_attachments, *m_deps.fileDialogs, u"Attach the bill"_s, payment);
        paymentLayout->addWidget(m_attachmentsField);
    }
    paymentLayout->addStretch();

    auto *paymentHighlight = new FieldHighlight(u"payments"_s, payment, {}, money);
    paymentHighlight->setObjectName(u"payments"_s);
    m_highlights << paymentHighlight;
    moneyLayout->addWidget(paymentHighlight, 3);

    auto *totals = new QWidget(money);
    auto *grid = new QGridLayout(totals);
    grid->setContentsMargins(0, 0, 0, 0);
    m_beforeTax = new QWidget(totals);
    auto *taxGrid = new QGridLayout(m_beforeTax);
    taxGrid->setContentsMargins(0, 0, 0, 0);
    taxGrid->addWidget(new QLabel(u"Before Tax"_s, m_beforeTax), 0, 0);
    m_beforeTaxValue = new QLabel(m_beforeTax);
    m_beforeTaxValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    taxGrid->addWidget(m_beforeTaxValue, 0, 1);
    // The GST as the expense's documents carry it: CGST and SGST, or IGST from another state.
    const QString taxNames[] = {u"CGST"_s, u"SGST"_s, u"IGST"_s};
    // The positions 0, 1 and 2 are used again by renderTotals, whose amounts must stay in this
    // order of CGST, SGST and IGST.
    for (int i = 0; i < 3; ++i) {
        auto *name = new QLabel(taxNames[i], m_beforeTax);
        auto *value = new QLabel(m_beforeTax);
        value->setObjectName(taxNames[i].toLower());
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        taxGrid->addWidget(name, i + 1, 0);
        taxGrid->addWidget(value, i + 1, 1);
        m_taxRows[i] = {name, value};
    }
    grid->addWidget(m_beforeTax, 0, 0, 1, 2);
    m_roundOff = new QCheckBox(u"Round Off"_s, totals);
    m_roundOff->setObjectName(u"roundOff"_s);
    // toggled fires for setChecked as well as for a click, so without the check renderTotals would
    // report its own change as the user's.
    connect(m_roundOff, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rendering)
            m_cubit->roundOffToggled(on);
    });
    grid->addWidget(m_roundOff, 1, 0);
    m_roundOffValue = new QLabel(totals);
    m_roundOffValue->setObjectName(u"roundOffValue"_s);
    m_roundOffValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_roundOffValue, 1, 1);
    auto *totalBox = new QFrame(totals);
    AppSurface::set(totalBox, AppSurface::Kind::shadeBox);
    auto *totalLine = new QHBoxLayout(totalBox);
    totalLine->addWidget(new QLabel(u"Total"_s, totalBox));
    m_total = new QLabel(totalBox);
    m_total->setObjectName(u"total"_s);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppText::setRole(m_total, AppText::Role::heading);
    totalLine->addWidget(m_total, 1);
    grid->addWidget(totalBox, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    moneyLayout->addWidget(totals, 2);
    column->addWidget(money);
    column->addStretch();

    // The scroll area is known only here, so a highlight that wants to be seen asks for it by
    // signal. The scroll area is the context object, which ends the connection along with it.
    for (FieldHighlight *h : std::as_const(m_highlights))
        connect(h, &FieldHighlight::scrolledIntoView, scroll,
                [scroll, h] { scroll->ensureWidgetVisible(h); });
    return scroll;
}

// Refills the choice only when the categories or the chosen one differ from what was last shown.
// Since render runs on every keystroke, clearing the box each time would also disturb a list the
// user has open.
void ExpenseFormScreen::renderCategories(const ExpenseFormState &s)
{
    // Never empty, so a firm with no categories yet is offered "+ Add new category" on the first render.
    QStringList parts {u"categories"_s, s.categoryId.value_or(QString())};
    for (const ExpenseCategory &c : s.categories)
        parts << c.id << c.name;
    // The separator keeps neighbouring values apart: "a" followed by "bc" would otherwise give the
    // same signature as "ab" followed by "c".
    const QString signature = parts.join(u'\x1f');
    if (signature == m_categorySignature)
        return;
    m_categorySignature = signature;
    m_category->clear();
    for (const ExpenseCategory &c : s.categories)
        m_category->addItem(c.name, c.id);
    // Must remain the last entry: eventFilter finds it as count() - 1 and treats everything before
    // it as a category.
    m_category->addItem(u"+ Add new category"_s, kAddCategory);
    m_category->setItemData(m_category->count() - 1, AppColors::listBlue(), Qt::ForegroundRole);
    // With no category chosen the index is -1, which leaves the box blank instead of suggesting
    // the first category.
    m_category->setCurrentIndex(s.categoryId ? m_category->findData(*s.categoryId) : -1);
}

bool ExpenseFormScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Stepping through the closed category choice by keys walks the categories only: "+ Add new category"
    // opens its dialog when it is picked from the open list, not as the stop after the last category (End
    // or Down there would open it unasked).
    if (watched != m_category || event->type() != QEvent::KeyPress || m_category->view()->isVisible())
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & Qt::AltModifier)
        return false; // Alt+Down opens the list
    // The index of the "+ Add new category" entry. With three categories it is 3, and the
    // categories take 0 to 2.
    const int add = m_category->count() - 1;
    const int current = m_category->currentIndex();
    int target = current;
    switch (key->key()) {
    case Qt::Key_Down:
        // With add at 3, Down from 1 goes to the box itself, which steps to 2. Down from 2 is
        // swallowed below, as target still equals current. With no categories add is 0 and current
        // -1, so Down does nothing.
        if (current + 1 < add)
            return false;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Passed on to the window, as every closed drop-down does: they would move the choice unseen.
        event->ignore();
        return true;
    case Qt::Key_End:
        // Lands on the last category. If there is none this gives -1, which the check below turns
        // away.
        target = add - 1;
        break;
    default:
        return false;
    }
    // setCurrentIndex doesn't emit activated, so the pick has to be passed on by hand for the
    // cubit to learn of it.
    if (target >= 0 && target != current) {
        m_category->setCurrentIndex(target);
        categoryPicked(target);
    }
    return true;
}

// Handles a pick from the open list as well as a step made by eventFilter. A string is a category
// id and goes straight to the cubit; anything else is the add entry, which opens the dialog and
// chooses a category only if one was saved.
void ExpenseFormScreen::categoryPicked(int index)
{
    if (m_rendering)
        return;
    const QVariant data = m_category->itemData(index);
    if (data.userType() != QMetaType::QString) {
        // The box already shows the add entry by now, so it is put back to the category in force,
        // or to blank. If the dialog is cancelled, nothing has changed.
        const std::optional<QString> before = m_cubit->state().categoryId;
        const int shown = before ? m_category->findData(*before) : -1;
        m_category->setCurrentIndex(shown);
        // The dialog can be answered after the form was replaced or the screen closed, so box and
        // cubit are each checked before use. The focus goes back to the box whether or not a
        // category was saved.
        QPointer<QComboBox> box = m_category;
        std::weak_ptr<ExpenseFormCubit> weak = m_cubit.shared();
        showExpenseCategoryDialog(this, m_deps.expenses, std::nullopt,
                                  [weak, box](const std::optional<ExpenseCategory> &saved) {
                                      auto cubit = weak.lock();
                                      if (cubit && saved)
                                          cubit->categoryChanged(saved->id);
                                      if (box)
                                          box->setFocus(Qt::OtherFocusReason);
                                  });
        return;
    }
    m_cubit->categoryChanged(data.toString());
}

// Builds the widgets of one line without filling them; fillRow does that. The caller puts the row
// into m_rows and the layout.
ExpenseFormScreen::Row *ExpenseFormScreen::makeRow(const ExpenseLineDraft &line)
{
    // The handlers capture the id, not the position or the Row: positions shift when an earlier
    // line is removed, and the struct is deleted with its line.
    const int id = line.id;
    auto *row = new Row;
    row->widget = new QWidget;
    // Needed for the striping: renderLines sets the window colour of the palette, which a plain
    // child widget paints only when it fills its own background.
    row->widget->setAutoFillBackground(true);
    auto *number = new QLabel(row->widget);
    AppText::setRole(number, AppText::Role::muted);
    number->setFixedWidth(28);
    row->number = number;
    row->name = new QLineEdit(row->widget);
    row->name->setObjectName(u"lineName"_s);
    row->name->setPlaceholderText(u"Item name"_s);
    row->name->setAccessibleName(u"Item"_s);
    auto *completer = new QCompleter(row->name);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setModel(m_suggestions);
    // The model's display text also carries the GST and the price. Completing on this role makes
    // typing match the bare name and puts just the name in the field.
    completer->setCompletionRole(Qt::UserRole);
    row->name->setCompleter(completer);
    auto *pick = new PickOnEnter(row->name, row->widget);
    pick->watchCompleter(completer);
    connect(completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this, id](const QModelIndex &index) {
                // The index comes from the completer's filtered list, so its row isn't the item's
                // place in itemDefs; the place is read from the data stored with the entry. The
                // range check covers an item list that has since become shorter.
                const int at = index.data(kItemIndexRole).toInt();
                const QList<ExpenseItemDef> &defs = m_cubit->state().itemDefs;
                if (at >= 0 && at < defs.size())
                    m_cubit->itemDefSelected(id, defs.at(at));
            });
    connect(row->name, &QLineEdit::textEdited, this,
            [this, id](const QString &t) { m_cubit->lineNameChanged(id, t); });
    row->qty = new QLineEdit(row->widget);
    row->qty->setObjectName(u"lineQty"_s);
    row->qty->setAccessibleName(u"Qty"_s);
    row->qty->setAlignment(Qt::AlignRight);
    acceptOnlyNumbers(row->qty);
    connect(row->qty, &QLineEdit::textEdited, this,
            [this, id](const QString &t) { m_cubit->lineQtyChanged(id, t); });
    // Enter with no suggestion on show keeps the typed name and moves on to the quantity; with the list
    // open it picks the highlighted item (and PickOnEnter moves on).
    QLineEdit *qtyBox = row->qty;
    connect(row->name, &QLineEdit::returnPressed, row->name, [qtyBox, completer] {
        if (!completer->popup()->isVisible())
            QTimer::singleShot(0, qtyBox, [qtyBox] { qtyBox->setFocus(Qt::TabFocusReason); });
    });
    row->price = new QLineEdit(row->widget);
    row->price->setObjectName(u"linePrice"_s);
    row->price->setAccessibleName(u"Price/Unit"_s);
    row->price->setAlignment(Qt::AlignRight);
    acceptOnlyNumbers(row->price);
    connect(row->price, &QLineEdit::textEdited, this,
            [this, id](const QString &t) { m_cubit->linePriceChanged(id, t); });
    row->gst = new QComboBox(row->widget);
    row->gst->setObjectName(u"lineGst"_s);
    row->gst->setAccessibleName(u"GST %"_s);
    WheelGuard::markGridCell(row->gst); // Up and Down move between the lines, never step the rate
    fillGstChoice(row->gst);
    // Takes the box by value, since row is only a local pointer here. Empty data means the "no
    // rate" entry and is passed on as nullopt, not as 0.
    connect(row->gst, &QComboBox::activated, this, [this, id, box = row->gst](int index) {
        const QVariant rate = box->itemData(index);
        m_cubit->lineGstRateChanged(id,
                                    rate.isValid() ? std::optional<double>(rate.toDouble()) : std::nullopt);
    });
    row->amount = new QLabel(row->widget);
    row->amount->setObjectName(u"lineAmount"_s);
    row->amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *remove = new QToolButton(row->widget);
    remove->setIcon(AppIcons::named(u"close"_s));
    remove->setToolTip(u"Remove row"_s);
    remove->setAccessibleName(u"Remove row"_s);
    remove->setFocusPolicy(Qt::ClickFocus);
    connect(remove, &QToolButton::clicked, this, [this, id] { m_cubit->removeLine(id); });

    if (m_wide) {
        auto *line = new QHBoxLayout(row->widget);
        line->setContentsMargins(6, 2, 6, 2);
        line->addWidget(number);
        line->addWidget(pick, 8);
        line->addWidget(row->qty, 2);
        line->addWidget(row->price, 3);
        row->gstBox = row->gst;
        line->addWidget(row->gst, 3);
        line->addWidget(row->amount, 3);
        line->addWidget(remove);
    } else {
        auto *grid = new QGridLayout(row->widget);
        grid->setContentsMargins(6, 4, 6, 4);
        auto *top = new QHBoxLayout;
        top->addWidget(number);
        top->addWidget(expenseLabelled(u"Item"_s, pick), 1);
        top->addWidget(remove);
        grid->addLayout(top, 0, 0, 1, 4);
        grid->addWidget(expenseLabelled(u"Qty"_s, row->qty), 1, 0);
        grid->addWidget(expenseLabelled(u"Price/Unit"_s, row->price), 1, 1);
        row->gstBox = expenseLabelled(u"GST %"_s, row->gst);
        grid->addWidget(row->gstBox, 1, 2);
        grid->addWidget(row->amount, 1, 3);
    }
    row->highlight = new FieldHighlight(u"row:"_s + QString::number(id), row->widget);
    row->highlight->setObjectName(u"row:"_s + QString::number(id));
    return row;
}

// Overwrites whatever the fields hold and records the line's revision, so the same content isn't
// written again on the next render.
void ExpenseFormScreen::fillRow(Row &row, const ExpenseLineDraft &line)
{
    row.name->setText(line.name);
    row.qty->setText(line.qty);
    row.price->setText(line.price);
    showRate(row.gst, line.gstRate);
    row.rev = line.rev;
}

// Matches the rows to the state's lines by id in three steps: drop rows whose line is gone, make
// or refill the others, and put them in the state's order. Surviving rows keep their widgets, and
// with them focus and cursor.
void ExpenseFormScreen::renderLines(const ExpenseFormState &s, bool retype)
{
    // The suggestions: every expense item with its GST (or "Expense item") and its price beside the name;
    // typing matches the name, and picking one puts the name in the field.
    QStringList signature;
    // Covers everything a suggestion shows, and the order of the items too. The order matters
    // because each entry stores its position in itemDefs, which has to be renewed when items move.
    for (const ExpenseItemDef &def : s.itemDefs)
        signature << def.id << def.name << numText(def.price) << numText(def.gstRate);
    if (signature.join(u'\x1f') != m_suggestionsSignature) {
        m_suggestionsSignature = signature.join(u'\x1f');
        m_suggestions->clear();
        for (int i = 0; i < s.itemDefs.size(); ++i) {
            const ExpenseItemDef &def = s.itemDefs.at(i);
            QString shown = def.name + u"  —  "_s
                + (def.gstRate ? QString(u"GST "_s + numText(*def.gstRate) + u"%"_s) : u"Expense item"_s);
            // A price of 0 is left out of the text instead of being shown as an amount.
            if (def.price != 0)
                shown += u"  ·  "_s + money(def.price);
            auto *item = new QStandardItem(shown);
            item->setData(def.name, Qt::UserRole);
            item->setData(i, kItemIndexRole);
            m_suggestions->appendRow(item);
        }
    }

    QList<int> order;
    for (const ExpenseLineDraft &line : s.lines)
        order << line.id;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // The removal may come from a click on the row's own remove button, whose signal is still
        // being handled, so the widget can't be deleted on the spot. Hiding it takes it out of
        // sight until the deferred deletion.
        if (!order.contains(it.key())) {
            (*it)->highlight->hide();
            (*it)->highlight->deleteLater();
            // Frees the struct alone; it must come after the highlight was reached through it.
            delete *it;
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < s.lines.size(); ++i) {
        const ExpenseLineDraft &line = s.lines.at(i);
        // An existing row is rewritten only for a new form revision or when its line's revision
        // moved. Ordinary typing has to leave both alone, or each keystroke would set the text
        // again and lose the cursor position.
        Row *row = m_rows.value(line.id);
        if (!row) {
            row = makeRow(line);
            m_rows.insert(line.id, row);
            fillRow(*row, line);
        } else if (retype || row->rev != line.rev) {
            fillRow(*row, line);
        }
        if (m_rowsLayout->indexOf(row->highlight) != i) {
            m_rowsLayout->removeWidget(row->highlight);
            m_rowsLayout->insertWidget(i, row->highlight);
        }
        row->highlight->show();
        row->number->setText(m_wide ? QString::number(i + 1) : QString(QString::number(i + 1) + u"."_s));
        row->gstBox->setVisible(s.gstEnabled);
        // The amount is worked out from the state on every render, unlike the typed fields, so it
        // follows each keystroke and a change of the price mode.
        row->amount->setText(money(s.amountOf(line)));
        QPalette palette = row->widget->palette();
        // In the wide layout the second, fourth and following even rows get the page colour; the
        // narrow layout has no stripes. The colour is set on each render, as a removal turns even
        // rows into odd ones.
        palette.setColor(QPalette::Window,
                         i % 2 == 1 && m_wide ? AppColors::page() : QColor(Qt::transparent));
        row->widget->setPalette(palette);
    }
    // Set once a row exists for each id in it: orderTabs and addRow look these ids up and use the
    // row without a check for null.
    m_rowOrder = order;
    if (m_gstHeading)
        m_gstHeading->setVisible(s.gstEnabled);
    m_linesTotal->setText(
        QString(u"TOTAL   Qty "_s + qty(s.totalQty()) + u"   <b>"_s + money(s.subtotal()) + u"</b>"_s));
}

// Has to run after renderLines and after the parts are set, as it takes the rows and parts from
// what those left behind.
void ExpenseFormScreen::orderTabs()
{
    // Rows and parts made after the form join the focus chain at its end; put everything back in reading
    // order, so Tab and Enter walk the form from top to bottom.
    QList<QWidget *> chain {m_category, m_number, m_date->editor(), m_priceMode};
    for (int id : std::as_const(m_rowOrder)) {
        const Row *row = m_rows.value(id);
        chain << row->name << row->qty << row->price << row->gst;
    }
    chain << m_addRow << m_mode << m_bank->comboBox();
    for (int key : m_parts->shownKeys())
        chain << m_parts->modeBox(key) << m_parts->bankField(key)->comboBox() << m_parts->amountBox(key)
              << m_parts->removeButton(key);
    chain << m_parts->addButton() << m_gstin << m_state << m_description;
    if (m_attachmentsField)
        chain << m_attachmentsField->addButton();
    chain << m_roundOff;
    if (m_saveNew)
        chain << m_saveNew;
    chain << m_save;
    // Some of the boxes asked for above may be absent, and setTabOrder needs two real widgets.
    // Taking the nulls out joins the neighbours on either side directly.
    chain.removeAll(nullptr);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// The amounts come from the state's own calculation; nothing is added up here.
void ExpenseFormScreen::renderTotals(const ExpenseFormState &s)
{
    const ExpenseTotals t = s.totals();
    m_beforeTax->setVisible(t.taxTotal > 0);
    m_beforeTaxValue->setText(money(t.taxableTotal));
    const ExpenseTaxSplit split = s.taxSplit();
    const double amounts[] = {split.cgst, split.sgst, split.igst};
    const bool inter = split.igst > 0;
    for (int i = 0; i < 3; ++i) {
        // True for IGST alone when there is IGST, and for CGST and SGST alone when there is none.
        // With IGST at 180, positions 0 and 1 give false and position 2 gives true.
        const bool shown = (i == 2) == inter;
        m_taxRows[i].first->setVisible(shown);
        m_taxRows[i].second->setVisible(shown);
        m_taxRows[i].second->setText(money(amounts[i]));
    }
    m_roundOff->setChecked(s.roundOff);
    // The state's flag decides between the figure and the dash, so a rounding that is on but comes
    // to 0 still shows as a number.
    m_roundOffValue->setText(s.roundOff ? numText(t.roundOffValue) : u"-"_s);
    m_total->setText(money(t.total));
}

// Every highlight gets the same issue, including when there is none, so a mark from an earlier
// check is cleared on the parts it no longer concerns.
void ExpenseFormScreen::renderIssue(const ExpenseFormState &s)
{
    for (FieldHighlight *h : std::as_const(m_highlights))
        h->setIssue(s.issue);
    for (Row *row : std::as_const(m_rows))
        row->highlight->setIssue(s.issue);
}

void ExpenseFormScreen::reactToSubmit(const ExpenseFormState &s)
{
    const int status = int(s.submitStatus);
    // render passes here on every state, so only a change of status counts. Without this the
    // message for one save would appear again with each later keystroke.
    if (status == m_lastSubmit)
        return;
    m_lastSubmit = status;
    if (s.submitStatus == SubmitStatus::failure) {
        showError(this, s.error.value_or(QString()));
        return;
    }
    if (s.submitStatus != SubmitStatus::success)
        return;
    showSuccess(this, u"Expense saved"_s);
    // The bills added here belong to the saved expense; the page closes only once they are linked (or the
    // user goes on without them).
    if (s.result == ExpenseFormResult::saved) {
        // Saved once: a second save while the files are linked would enter the expense twice.
        m_leaving = true;
        // render enabled the buttons earlier in this same pass, before m_leaving was set, so they
        // are switched off here directly. Later renders see the flag and keep them off.
        m_save->setEnabled(false);
        if (m_saveNew)
            m_saveNew->setEnabled(false);
    }
    // The result is copied, since the linking of files may call this much later, when the state
    // has moved on.
    const auto afterFiles = [this, result = s.result] {
        if (result == ExpenseFormResult::saved) {
            QPointer<ExpenseFormScreen> self = this;
            // Closing waits for the event loop, so the page isn't taken down while its own render
            // or the file step is still on the call stack.
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->closePage();
            });
        } else if (result == ExpenseFormResult::savedAndNew && !m_rowOrder.isEmpty()) {
            m_category->setFocus(Qt::OtherFocusReason);
        }
    };
    // Linking needs the id of the saved expense. Without bills or an id there is nothing to wait
    // for, and the closing step runs straight away.
    if (m_attachments && s.savedId)
        commitAttachments(this, m_attachments, *s.savedId, afterFiles);
    else
        afterFiles();
}

} // namespace orvane

#include "moc_expense_form_screen.cpp"
