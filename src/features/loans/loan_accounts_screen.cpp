/*
 * Draws the loan accounts as a list with the chosen loan's detail and transactions, and leads to
 * the dialogs that add, edit and delete them. Clicks and keys either open a dialog or add an event
 * to the bloc, and render() then draws from the bloc's state. List, detail and statement each
 * remember in Parts what they drew last and are rebuilt only when that differs, so that focus and
 * sort outlive unrelated changes. Widgets and callbacks hold a loan's id rather than the loan, and
 * look it up again when used. Within a render the three parts come first, because the tab order
 * and the focus are set on the widgets they leave behind.
 */
#include "features/loans/loan_accounts_screen.h"

#include "core/entry_search.h"
#include "core/keyboard/focus_keeper.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/loans/loan_dialog.h"
#include "features/loans/loan_statement_table.h"
#include "features/loans/loan_txn_dialog.h"
#include "features/loans/loans_bloc.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/info_field.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/paged_list_pane.h"
#include "shared/table_export.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The balance, rate and term stay numbers in the export. A missing rate or term becomes an empty
// QVariant, not 0, so it cannot be mistaken for an interest-free loan.
TableExport loansExport(const QList<LoanAccount> &loans)
{
    TableExport out;
    out.title = u"Loan accounts"_s;
    out.headers = QStringList {u"Account"_s,    u"Lender"_s,        u"Account number"_s,
                               u"Interest %"_s, u"Term (months)"_s, u"Outstanding"_s};
    for (const LoanAccount &l : loans) {
        // The cells are matched to the headers by position alone, so a new column has to go into
        // both lists at the same place.
        out.rows << QVariantList {l.name,
                                  l.lender.value_or(QString()),
                                  l.accountNumber.value_or(QString()),
                                  l.interestRate ? QVariant(*l.interestRate) : QVariant(),
                                  l.termMonths ? QVariant(*l.termMonths) : QVariant(),
                                  l.balance};
    }
    return out;
}

// One loan of the list: name, lender under it and the outstanding balance in red.
class LoanRow : public QPushButton
{
public:
    // The texts are child labels laid over a button that has no text of its own; the button
    // supplies the click, the focus and the checked state that marks the chosen loan.
    LoanRow(const LoanAccount &loan, QWidget *parent)
        : QPushButton(parent)
    {
        setFlat(true);
        setCheckable(true);
        setAutoDefault(false);
        // With no button text to read out, a screen reader depends on this name: the loan's name,
        // then its balance.
        setAccessibleName(QString(loan.name + u", "_s + money(loan.balance)));
        // The taller row makes room for the lender's line, so this test has to agree with the one
        // that adds the label below: a lender that is missing or empty gives 44, any other 56.
        setMinimumHeight(loan.lender.value_or(QString()).isEmpty() ? 44 : 56);
        AppSurface::set(this, AppSurface::Kind::listRow);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(10, 4, 10, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(loan.name, this);
        // Mouse events pass through the label to the button beneath, so pressing on the text works
        // like pressing beside it.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        if (!loan.lender.value_or(QString()).isEmpty()) {
            auto *lender = new QLabel(*loan.lender, this);
            lender->setAttribute(Qt::WA_TransparentForMouseEvents);
            AppText::setRoles(lender, {AppText::Role::muted, AppText::Role::caption});
            texts->addWidget(lender);
        }
        line->addLayout(texts, 1);
        auto *amount = new QLabel(money(loan.balance), this);
        amount->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppText::setRole(amount, AppText::Role::negative);
        line->addWidget(amount);
    }

protected:
    // QPushButton answers Enter by itself only as a default or auto-default button, and auto
    // default is off for these rows. click() sends the same clicked signal as the mouse, so both
    // ways open the loan.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

// What the screen keeps of its content, and what it drew last.
struct LoanAccountsScreen::Parts : ContentParts
{
    // A difference here rebuilds the whole list. The choice is left out and kept in chosenDrawn,
    // since moving it must not cost the rows their focus.
    struct ListDrawn
    {
        QList<LoanAccount> loans;
        bool wide = false;

        bool operator==(const ListDrawn &) const = default;
    };
    // Decides between keeping and replacing the statement's widget. The transactions themselves
    // are not part of it: when only they change, the table that is there takes the new ones.
    struct StatementDrawn
    {
        QString loanId;
        bool loaded = false;

        bool operator==(const StatementDrawn &) const = default;
    };

    QLabel *total = nullptr;
    QWidget *exportMenu = nullptr;
    QWidget *addButton = nullptr;
    QWidget *emptyCard = nullptr;
    QWidget *master = nullptr;
    // Null until renderList() has built the first list.
    PagedListPane *pane = nullptr;
    // Holds the statement table, the loading view or nothing, in turn.
    Slot statementView;
    // Null while no loan is chosen or its transactions are not loaded; check it before use.
    LoanStatementTable *statement = nullptr;
    std::optional<ListDrawn> listDrawn;
    std::optional<QString> chosenDrawn; // the loan the list's rows show chosen
    std::optional<LoanAccount> detailDrawn;
    std::optional<StatementDrawn> statementDrawn;
};

// The bloc is made first, as the key handlers, the opening choice and setUp() all use it. An
// opening choice is added before setUp() is handed the request for the loans.
LoanAccountsScreen::LoanAccountsScreen(LoansRepository &loans, CashBankRepository &cashBank, ChangeBus &bus,
                                       FileDialogs &dialogs, std::function<QString()> firmName,
                                       QWidget *parent, std::optional<QString> openId)
    : MasterDetailScreen(parent)
    , m_loans(&loans)
    , m_cashBank(&cashBank)
    , m_dialogs(&dialogs)
    , m_firmName(std::move(firmName))
    , m_bloc(std::make_shared<LoansBloc>(loans, bus))
{
    // The handlers look up the chosen loan when the key is pressed, not when they are made here,
    // and do nothing when none is chosen.
    KeyboardScope::Handlers keys;
    // The payment key makes a payment on the chosen loan, as its "Make Payment" does.
    keys.insert(AppCommand::payment, [this] {
        if (const LoanAccount *loan = m_bloc->state().selected())
            openTxn(loan->id, u"payment"_s);
    });
    // The delete key, and Delete on its row as on the other lists, delete the chosen loan as its bin button
    // does: after asking.
    const auto deleteChosen = [this] {
        if (const LoanAccount *loan = m_bloc->state().selected())
            deleteLoan(loan->id);
    };
    keys.insert(AppCommand::delete_, deleteChosen);
    keys.insert(AppCommand::removeRow, deleteChosen);
    // The list keeps a chosen loan it holds.
    if (openId)
        m_bloc->add(LoanSelected {*openId});
    // The new-record key adds a loan account, as "Add Loan A/C" does.
    setUp(
        u"Loan accounts"_s, [this] { addLoan(); }, m_bloc, &LoanAccountsScreen::render, LoansRequested {},
        std::move(keys));
}

LoanAccountsScreen::~LoanAccountsScreen() = default;

QLabel *LoanAccountsScreen::totalLabel() const
{
    return part(&Parts::total);
}

LoanStatementTable *LoanAccountsScreen::statement() const
{
    return part(&Parts::statement);
}

// Finds the rows by the "loan:" prefix that renderList() puts in their object names; the prefix
// has to stay the same in both places.
QList<QPushButton *> LoanAccountsScreen::loanRows() const
{
    return listRows(u"loan:"_s);
}

// The result points into the bloc's current state and is null once the loan is gone. Don't keep it
// across an event or a dialog; keep the id and ask again.
const LoanAccount *LoanAccountsScreen::held(const QString &id) const
{
    return entryWithId(m_bloc->state().loans, std::optional<QString>(id));
}

void LoanAccountsScreen::render(const LoansState &s)
{
    // Taken before the early return below, so that a failure which hides the content still cancels
    // the waiting focus move.
    const bool newError = takeNewError(s.errorRev);
    if (newError)
        m_focusListWhenGone.reset(); // the delete did not go through
    // Everything after this needs the built content, as the parts are used without a further
    // check.
    if (!showContent(s.status, !s.loans.isEmpty(), s.error))
        return;
    Parts &p = *parts<Parts>();
    // Without loans the total, the export and the list with its detail give way to the empty card;
    // the add button in the header stays.
    const bool any = !s.loans.isEmpty();
    p.total->setVisible(any);
    p.total->setText(money(s.totalOutstanding()));
    p.exportMenu->setVisible(any);
    p.emptyCard->setVisible(!any);
    p.master->setVisible(any);
    // These three may replace widgets, so they run before orderTabs(), which would otherwise chain
    // the old ones.
    renderList(p, s);
    renderDetail(p, s);
    renderStatement(p, s);
    placeDetail(any, s.selected() ? std::optional<QString>(s.selected()->name) : std::nullopt);
    orderTabs(p);
    // The wait ends only when the deleted loan has left the state. A render that comes earlier,
    // with the loan still listed, leaves the wish in place for the next one.
    if (m_focusListWhenGone && !held(*m_focusListWhenGone)) {
        // Its detail and buttons are gone with it: the keys go on in the list, on the loan chosen now.
        m_focusListWhenGone.reset();
        if (p.pane)
            p.pane->focusCurrentRow();
    }
    // A notice is for an error that leaves the loaded loans on screen; in any other status the
    // error has already been handed to showContent().
    if (newError && s.status == LoadStatus::success && s.error)
        showError(this, *s.error);
}

// Builds the frame that stays: header, empty card, list card and detail column. The list, detail
// and statement slots start out empty and are filled by the render methods.
QWidget *LoanAccountsScreen::buildContent()
{
    Parts &p = makeParts<Parts>();
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Loan Accounts"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    p.total = new QLabel(page);
    p.total->setObjectName(u"total"_s);
    AppText::setRoles(p.total, {AppText::Role::negative, AppText::Role::display});
    header->addWidget(p.total);
    header->addStretch();
    // The export menu asks for the loans when it is used, so it exports the list of that moment
    // and not the one present at building. The weak pointer keeps the menu from holding the bloc
    // alive; with the bloc gone, the table has headers but no rows.
    std::weak_ptr<LoansBloc> weak = m_bloc.shared();
    p.exportMenu = new ExportMenu(
        [weak] {
            auto bloc = weak.lock();
            return loansExport(bloc ? bloc->state().loans : QList<LoanAccount> {});
        },
        *m_dialogs, m_firmName, page);
    header->addWidget(p.exportMenu);
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add Loan A/C"_s, page);
    p.addButton = add;
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &LoanAccountsScreen::addLoan);
    header->addWidget(add);
    layout->addLayout(header);

    p.emptyCard = card(page);
    auto *emptyLayout = new QVBoxLayout(p.emptyCard);
    emptyLayout->addWidget(new EmptyState(AppIcons::named(u"account_balance"_s), u"No loan accounts yet"_s,
                                          u"Track loans you have taken, their repayments and interest."_s,
                                          EmptyState::Action {u"Add Loan A/C"_s,
                                                              [this] {
                                                                  addLoan();
                                                              }},
                                          p.emptyCard));
    layout->addWidget(p.emptyCard, 1);

    // In a narrow window the chosen loan's detail stands in place of the list, under a bar that leads back.
    layout->addWidget(backBar(page));

    p.master = new QWidget(page);
    // List and detail stand side by side in a wide window and one above the other in a narrow one.
    const bool wide = isWide(this);
    auto *master = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, p.master);
    master->setContentsMargins(0, 0, 0, 0);
    QFrame *listCard = this->listCard(p.master);
    auto *listColumn = new QVBoxLayout(listCard);
    auto *listLayout = new QVBoxLayout;
    listColumn->addLayout(listLayout, 1);
    p.list = Slot(listLayout, 1);
    master->addWidget(listCard);

    QVBoxLayout *detailColumn = detailPane(master, p);
    auto *statementCard = card(detailColumn->parentWidget());
    statementCard->setObjectName(u"statementCard"_s);
    auto *statementLayout = new QVBoxLayout(statementCard);
    auto *statementTitle = new QLabel(u"Transactions"_s, statementCard);
    AppText::setRole(statementTitle, AppText::Role::bold);
    statementLayout->addWidget(statementTitle);
    auto *statementHolder = new QVBoxLayout;
    statementLayout->addLayout(statementHolder, 1);
    // Only the inside of the statement card is swapped; its title stays while the transactions
    // load.
    p.statementView = Slot(statementHolder);
    detailColumn->addWidget(statementCard, 1);
    layout->addWidget(p.master, 1);

    attachRefresh(page);
    return page;
}

// Works in two ways: if the loans and the width are as last drawn, only the mark of the chosen row
// moves; otherwise a new pane is built and put in place of the old one.
void LoanAccountsScreen::renderList(Parts &p, const LoansState &s)
{
    const bool wide = isWide(this);
    // In a narrow window no row is marked as chosen, since the chosen loan's detail takes the
    // place of the list there.
    const std::optional<QString> chosen = wide ? s.selectedId : std::nullopt;
    if (!changed(p.listDrawn, std::optional<Parts::ListDrawn>({s.loans, wide}))) {
        // Only the choice moved: the rows stay, and the focus and the sort with them.
        if (p.pane && changed(p.chosenDrawn, chosen)) {
            for (QPushButton *row : loanRows())
                row->setChecked(chosen && row->objectName() == u"loan:"_s + *chosen);
            // The index in s.loans serves as the pane's record number. That holds because the pane
            // was built from an equal list, or this branch would not have been reached.
            for (int i = 0; chosen && i < s.loans.size(); ++i) {
                if (s.loans.at(i).id == *chosen)
                    p.pane->setCurrentRecord(i);
            }
        }
        return;
    }
    // Noted on a rebuild too, so that the next render compares with what the new rows show.
    p.chosenDrawn = chosen;
    // A copy for the walk callback below: its index counts in the list this pane was built from,
    // while the bloc's own list may have changed since.
    const QList<LoanAccount> loans = s.loans;
    // The headings sort by these keys. Names are compared in lower case, so "alpha" comes before
    // "Beta", and balances as numbers, so 900 comes before 1000.
    p.pane = PagedListPane::create<LoanAccount>(
        loans, {u"Account Name"_s, u"Balance"_s},
        {[](const LoanAccount &l) { return QVariant(l.name.toLower()); },
         [](const LoanAccount &l) {
             return QVariant(l.balance);
         }},
        [this, chosen](const LoanAccount &loan) -> QWidget * {
            auto *row = new LoanRow(loan, nullptr);
            row->setObjectName(QString(u"loan:"_s + loan.id));
            row->setChecked(chosen == loan.id);
            // The id is copied into the handler, because the loan is only a reference lent for
            // building the row.
            QObject::connect(row, &QPushButton::clicked, this, [this, id = loan.id] { openLoan(id); });
            return row;
        },
        u"No loan accounts"_s);
    // Tab into the list lands on the chosen loan; in a wide window the arrows carry the choice, and the
    // detail beside the list with it.
    for (int i = 0; s.selectedId && i < loans.size(); ++i) {
        // Uses selectedId and not the chosen value above, so a narrow window also remembers the
        // place in the list, though it marks no row.
        if (loans.at(i).id == *s.selectedId)
            p.pane->setCurrentRecord(i);
    }
    if (wide) {
        std::weak_ptr<LoansBloc> weak = m_bloc.shared();
        // An index outside the copied list is ignored: with three loans, 0 to 2 choose one, while
        // -1 and 3 do nothing.
        p.pane->setOnWalk([weak, loans](int index) {
            auto bloc = weak.lock();
            if (bloc && index >= 0 && index < loans.size())
                bloc->add(LoanSelected {loans.at(index).id});
        });
    }
    replaceList(p.pane, u"loan:"_s, s.selectedId);
}

// Compares the whole loan and not just its id, so a payment that changes the balance redraws the
// card of a loan that stays chosen.
void LoanAccountsScreen::renderDetail(Parts &p, const LoansState &s)
{
    const LoanAccount *selected = s.selected();
    if (!changed(p.detailDrawn, selected ? std::optional<LoanAccount>(*selected) : std::nullopt))
        return;
    if (!selected) {
        p.detail.replace(nullptr);
        return;
    }
    // A reference into the state, good for this call only; that is why the buttons below capture
    // the id.
    const LoanAccount &loan = *selected;
    auto *detail = card(content());
    detail->setObjectName(u"loanDetail"_s);
    FocusKeeper::markRecord(detail, loan.id);
    auto *layout = new QVBoxLayout(detail);
    QBoxLayout *top = cardTitle(detail, loan.name);
    connect(toolButton(top, detail, QStyle::SP_FileDialogDetailedView, u"Edit loan"_s), &QToolButton::clicked,
            this, [this, id = loan.id] { editLoan(id); });
    connect(toolButton(top, detail, QStyle::SP_TrashIcon, u"Delete loan"_s), &QToolButton::clicked, this,
            [this, id = loan.id] { deleteLoan(id); });
    layout->addLayout(top);
    auto *actions = new QHBoxLayout;
    const QList<std::pair<QString, QString>> kinds {{u"Make Payment"_s, u"payment"_s},
                                                    {u"Take More Loan"_s, u"increase"_s},
                                                    {u"Charges On Loan"_s, u"charge"_s}};
    for (const auto &[label, kind] : kinds) {
        auto *button = new QPushButton(label, detail);
        // orderTabs() finds the button by this name, which is the label itself. A changed label
        // has to be changed there too, or the button drops out of the tab order.
        button->setObjectName(label);
        AppButtons::apply(button,
                          kind == u"payment"_s ? AppButtons::Style::filled : AppButtons::Style::outlined);
        connect(button, &QPushButton::clicked, this,
                [this, id = loan.id, kind = kind] { openTxn(id, kind); });
        actions->addWidget(button);
    }
    actions->addStretch();
    layout->addLayout(actions);
    auto *fields = new QHBoxLayout;
    fields->addWidget(
        new InfoField(u"Balance Amount"_s, money(loan.balance), AppText::Role::negative, detail));
    // An empty text counts as missing here, as it does in the list's rows.
    if (!loan.lender.value_or(QString()).isEmpty())
        fields->addWidget(new InfoField(u"Lender Bank"_s, *loan.lender, std::nullopt, detail));
    if (!loan.accountNumber.value_or(QString()).isEmpty())
        fields->addWidget(new InfoField(u"Account Number"_s, *loan.accountNumber, std::nullopt, detail));
    // Tests for presence, not for a value above zero, so a rate of 0 still gets its field.
    if (loan.interestRate)
        fields->addWidget(new InfoField(
            u"Interest Rate"_s, QString(numText(*loan.interestRate) + u"% p.a."_s), std::nullopt, detail));
    if (loan.termMonths)
        fields->addWidget(new InfoField(u"Term"_s, QString(QString::number(*loan.termMonths) + u" months"_s),
                                        std::nullopt, detail));
    fields->addStretch();
    layout->addLayout(fields);
    p.detail.replace(detail);
}

// Choosing a loan first gives its id with loaded false, and the loading view appears. When the
// transactions arrive, loaded turns true and the table replaces it. Later renders with the same
// pair only pass the transactions on to that table.
void LoanAccountsScreen::renderStatement(Parts &p, const LoansState &s)
{
    const LoanAccount *selected = s.selected();
    const std::optional<Parts::StatementDrawn> now = selected
        ? std::optional<Parts::StatementDrawn>({selected->id, s.txnStatus == LoadStatus::success})
        : std::nullopt;
    // The table is kept, and with it the widget that may hold the focus.
    if (!changed(p.statementDrawn, now)) {
        if (p.statement)
            p.statement->setTxns(s.txns);
        return;
    }
    // Cleared before the slot is given something else, so that orderTabs() and statement() cannot
    // reach a table that has been replaced.
    p.statement = nullptr;
    if (!selected) {
        p.statementView.replace(nullptr);
        return;
    }
    if (s.txnStatus == LoadStatus::success) {
        p.statement = new LoanStatementTable(
            s.txns, [this](const LoanTxn &txn) { editTxn(txn); },
            [this](const LoanTxn &txn) { deleteTxn(txn); }, content());
        FocusKeeper::markRecord(p.statement, selected->id);
        p.statementView.replace(p.statement);
    } else {
        // Also after a failure, whose message comes as a notice.
        p.statementView.replace(new LoadingView);
    }
}

// Runs on each render that shows content, since any of the three parts may have just been rebuilt.
void LoanAccountsScreen::orderTabs(const Parts &p)
{
    // Rebuilt parts join the focus chain at its end; put them back in reading order: the add button, the
    // loans, the chosen loan's buttons, then its statement.
    QList<QWidget *> chain {p.addButton};
    // The pane has no count of its headings here; the first null one ends the loop.
    for (int i = 0; p.pane && p.pane->heading(i); ++i)
        chain << p.pane->heading(i);
    for (QPushButton *row : loanRows())
        chain << row;
    if (QWidget *detail = p.detail.widget()) {
        // These are the object names of the detail's buttons, in the order they stand on the card.
        for (const QString &name :
             {u"Edit loan"_s, u"Delete loan"_s, u"Make Payment"_s, u"Take More Loan"_s, u"Charges On Loan"_s})
            chain << detail->findChild<QWidget *>(name);
    }
    // The search box comes before the rows it filters. While the transactions load there is no
    // table, and the chain ends with the detail's buttons.
    if (p.statement)
        chain << p.statement->table()->searchBox() << p.statement->table()->tableView();
    chainTabs(chain);
}

// An id that is no longer in the state, from a row about to be replaced, is ignored.
void LoanAccountsScreen::openLoan(const QString &id)
{
    const LoanAccount *loan = held(id);
    if (!loan)
        return;
    noteOpened(loan->name);
    m_bloc->add(LoanSelected {id});
    // Drawn directly as well, because choosing the loan that is already chosen may leave the state
    // as it was, and its detail still has to be opened.
    render(m_bloc->state());
}

// The base closes the detail first; then the keys go on in the list, at its first row and not at
// the loan just left.
void LoanAccountsScreen::closeNarrowDetail()
{
    MasterDetailScreen::closeNarrowDetail();
    if (!loanRows().isEmpty())
        loanRows().first()->setFocus();
}

void LoanAccountsScreen::addLoan()
{
    showLoanForm(this, *m_loans, *m_cashBank);
}

void LoanAccountsScreen::editLoan(const QString &id)
{
    // The loan passed along makes the form edit it; addLoan() opens the same form without one.
    if (const LoanAccount *loan = held(id))
        showLoanForm(this, *m_loans, *m_cashBank, *loan);
}

// Only asks; the loan is deleted when the question is confirmed. The bloc is held weakly
// meanwhile, so an answer that comes after it is gone does nothing.
void LoanAccountsScreen::deleteLoan(const QString &id)
{
    const LoanAccount *loan = held(id);
    if (!loan)
        return;
    std::weak_ptr<LoansBloc> weak = m_bloc.shared();
    confirmDelete(this, QString(u"Delete \""_s + loan->name + u"\"?"_s), u"Delete loan account"_s,
                  [this, weak, id] {
                      if (auto bloc = weak.lock()) {
                          // Set before the event is added, so that the render which finds the loan
                          // gone already knows to move the focus. A new error clears it again.
                          m_focusListWhenGone = id;
                          bloc->add(LoanDeleted {id});
                      }
                  });
}

// Shared by the detail's three buttons and the payment key; the kind tells the form which entry to
// make.
void LoanAccountsScreen::openTxn(const QString &loanId, const QString &kind)
{
    if (const LoanAccount *loan = held(loanId))
        showLoanTxnForm(this, *m_loans, *m_cashBank, *loan, kind);
}

// The statement lists the chosen loan's transactions, so that loan is the entry's owner. The form
// opens with the entry's own kind and its values.
void LoanAccountsScreen::editTxn(const LoanTxn &txn)
{
    const LoanAccount *loan = m_bloc->state().selected();
    if (!loan)
        return;
    showLoanTxnForm(this, *m_loans, *m_cashBank, *loan, txn.kind, txn);
}

void LoanAccountsScreen::deleteTxn(const LoanTxn &txn)
{
    // An entry without an id cannot be named to the bloc, so the question is not even asked.
    if (!txn.id)
        return;
    std::weak_ptr<LoansBloc> weak = m_bloc.shared();
    // The id is copied, as the transaction is only lent for this call while the answer comes
    // later. No focus move is noted: the loan and its detail stay.
    confirmDelete(this, QString(u"Delete this \""_s + txn.type + u"\" of "_s + money(txn.total) + u"?"_s),
                  u"Delete entry"_s, [weak, id = *txn.id] {
                      if (auto bloc = weak.lock())
                          bloc->add(LoanTxnDeleted {id});
                  });
}

} // namespace orvane

#include "moc_loan_accounts_screen.cpp"
