#include "features/loans/loan_accounts_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "features/loans/loan_dialog.h"
#include "features/loans/loan_statement_table.h"
#include "features/loans/loan_txn_dialog.h"
#include "features/loans/loans_bloc.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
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
#include "shared/table_export.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

TableExport loansExport(const QList<LoanAccount> &loans)
{
    TableExport out;
    out.title = u"Loan accounts"_s;
    out.headers = QStringList {u"Account"_s,    u"Lender"_s,        u"Account number"_s,
                               u"Interest %"_s, u"Term (months)"_s, u"Outstanding"_s};
    for (const LoanAccount &l : loans) {
        out.rows << QVariantList {l.name,
                                  l.lender.value_or(QString()),
                                  l.accountNumber.value_or(QString()),
                                  l.interestRate ? QVariant(*l.interestRate) : QVariant(),
                                  l.termMonths ? QVariant(*l.termMonths) : QVariant(),
                                  l.balance};
    }
    return out;
}

QString loanSignature(const LoanAccount &l)
{
    return QStringList {l.id,
                        l.name,
                        l.lender.value_or(QString()),
                        l.accountNumber.value_or(QString()),
                        QString::number(l.balance, 'f', 2),
                        l.interestRate ? QString::number(*l.interestRate) : QString(),
                        l.termMonths ? QString::number(*l.termMonths) : QString()}
        .join(u'\x1f');
}

// One loan of the list: name, lender under it and the outstanding balance in red.
class LoanRow : public QPushButton
{
public:
    LoanRow(const LoanAccount &loan, QWidget *parent)
        : QPushButton(parent)
    {
        setFlat(true);
        setCheckable(true);
        setAutoDefault(false);
        setAccessibleName(QString(loan.name + u", "_s + money(loan.balance)));
        setMinimumHeight(loan.lender.value_or(QString()).isEmpty() ? 44 : 56);
        setStyleSheet(u"QPushButton { text-align: left; border: none; border-radius: 6px; }"
                      "QPushButton:checked { background: rgba(37, 99, 235, 0.08); }"
                      "QPushButton:focus { background: rgba(37, 99, 235, 0.14); }"_s);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(10, 4, 10, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(loan.name, this);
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
    std::weak_ptr<LoansBloc> weak = m_bloc.shared();
    Setup setup;
    // The new-record key adds a loan account, as "Add Loan A/C" does.
    setup.scopeName = u"Loan accounts"_s;
    setup.addRecord = [this] {
        addLoan();
    };
    setup.reload = [weak] {
        if (auto bloc = weak.lock())
            bloc->add(LoansRequested {});
    };
    setup.holder = weak;
    // The payment key makes a payment on the chosen loan, as its "Make Payment" does.
    setup.keys.insert(AppCommand::payment, [this] {
        if (const LoanAccount *loan = m_bloc->state().selected())
            openTxn(*loan, u"payment"_s);
    });
    setUp(std::move(setup));
    m_bloc.bind(this, &LoanAccountsScreen::render);
    // The list keeps a chosen loan it holds.
    if (openId)
        m_bloc->add(LoanSelected {*openId});
    m_bloc->add(LoansRequested {});
    render(m_bloc->state());
}

LoanAccountsScreen::~LoanAccountsScreen() = default;

void LoanAccountsScreen::forgetContent()
{
    m_total = nullptr;
    m_addButton = nullptr;
    m_export = nullptr;
    m_emptyCard = nullptr;
    m_master = nullptr;
    m_listLayout = nullptr;
    m_listBody = nullptr;
    m_listSignature.clear();
    m_detailHolder = nullptr;
    m_detail = nullptr;
    m_detailSignature.clear();
    m_statementHolder = nullptr;
    m_statementView = nullptr;
    m_statement = nullptr;
    m_statementSignature.clear();
}

void LoanAccountsScreen::renderAgain()
{
    render(m_bloc->state());
}

void LoanAccountsScreen::render(const LoansState &s)
{
    const bool newError = takeNewError(s.errorRev);
    if (!showContent(s.status, !s.loans.isEmpty(), s.error))
        return;
    const bool any = !s.loans.isEmpty();
    m_total->setVisible(any);
    m_total->setText(money(s.totalOutstanding()));
    m_export->setVisible(any);
    m_emptyCard->setVisible(!any);
    m_master->setVisible(any);
    renderList(s);
    renderDetail(s);
    placeDetail(any, s.selected() ? std::optional<QString>(s.selected()->name) : std::nullopt);
    orderTabs();
    if (newError && s.status == LoadStatus::success && s.error)
        showError(this, *s.error);
}

QWidget *LoanAccountsScreen::buildContent()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Loan Accounts"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    m_total = new QLabel(page);
    m_total->setObjectName(u"total"_s);
    AppText::setRoles(m_total, {AppText::Role::negative, AppText::Role::display});
    header->addWidget(m_total);
    header->addStretch();
    std::weak_ptr<LoansBloc> weak = m_bloc.shared();
    m_export = new ExportMenu(
        [weak] {
            auto bloc = weak.lock();
            return loansExport(bloc ? bloc->state().loans : QList<LoanAccount> {});
        },
        *m_dialogs, m_firmName, page);
    header->addWidget(m_export);
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add Loan A/C"_s, page);
    m_addButton = add;
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &LoanAccountsScreen::addLoan);
    header->addWidget(add);
    layout->addLayout(header);

    m_emptyCard = card(page);
    auto *emptyLayout = new QVBoxLayout(m_emptyCard);
    emptyLayout->addWidget(new EmptyState(AppIcons::named(u"account_balance"_s), u"No loan accounts yet"_s,
                                          u"Track loans you have taken, their repayments and interest."_s,
                                          EmptyState::Action {u"Add Loan A/C"_s,
                                                              [this] {
                                                                  addLoan();
                                                              }},
                                          m_emptyCard));
    layout->addWidget(m_emptyCard, 1);

    // In a narrow window the chosen loan's detail stands in place of the list, under a bar that leads back.
    layout->addWidget(backBar(page));

    m_master = new QWidget(page);
    const bool wide = isWide(this);
    auto *master = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_master);
    master->setContentsMargins(0, 0, 0, 0);
    QFrame *listCard = this->listCard(m_master);
    auto *listColumn = new QVBoxLayout(listCard);
    auto *strip = new QHBoxLayout;
    auto *nameHeading = new QLabel(u"Account Name"_s, listCard);
    auto *balanceHeading = new QLabel(u"Balance"_s, listCard);
    for (QLabel *heading : {nameHeading, balanceHeading})
        AppText::setRoles(heading, {AppText::Role::muted, AppText::Role::caption, AppText::Role::strong});
    strip->addWidget(nameHeading, 1);
    strip->addWidget(balanceHeading);
    listColumn->addLayout(strip);
    m_listLayout = new QVBoxLayout;
    listColumn->addLayout(m_listLayout);
    listColumn->addStretch();
    master->addWidget(listCard);

    QScrollArea *scroll = detailColumn(m_master);
    auto *detailPage = new QWidget(scroll);
    auto *detailColumn = new QVBoxLayout(detailPage);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    m_detailHolder = new QVBoxLayout;
    detailColumn->addLayout(m_detailHolder);
    auto *statementCard = card(detailPage);
    statementCard->setObjectName(u"statementCard"_s);
    auto *statementLayout = new QVBoxLayout(statementCard);
    auto *statementTitle = new QLabel(u"Transactions"_s, statementCard);
    AppText::setRole(statementTitle, AppText::Role::bold);
    statementLayout->addWidget(statementTitle);
    m_statementHolder = new QVBoxLayout;
    statementLayout->addLayout(m_statementHolder, 1);
    detailColumn->addWidget(statementCard, 1);
    scroll->setWidget(detailPage);
    master->addWidget(scroll, 1);
    layout->addWidget(m_master, 1);

    attachRefresh(page);
    return page;
}

void LoanAccountsScreen::renderList(const LoansState &s)
{
    const bool wide = isWide(this);
    QStringList parts {s.selectedId.value_or(QString()), wide ? u"w"_s : u"n"_s};
    for (const LoanAccount &l : s.loans)
        parts << loanSignature(l);
    const QString signature = parts.join(u'\x1e');
    if (signature == m_listSignature)
        return;
    m_listSignature = signature;
    const bool hadFocus = m_listBody && m_listBody->isAncestorOf(focusWidget());
    if (m_listBody) {
        m_listBody->hide();
        m_listBody->deleteLater();
    }
    m_listBody = new QWidget(m_master);
    auto *rows = new QVBoxLayout(m_listBody);
    rows->setContentsMargins(0, 0, 0, 0);
    QPushButton *chosenRow = nullptr;
    for (int i = 0; i < s.loans.size(); ++i) {
        const LoanAccount &loan = s.loans.at(i);
        if (i > 0) {
            auto *divider = new QFrame(m_listBody);
            divider->setFrameShape(QFrame::HLine);
            rows->addWidget(divider);
        }
        auto *row = new LoanRow(loan, m_listBody);
        row->setObjectName(QString(u"loan:"_s + loan.id));
        const bool chosen = s.selectedId == loan.id;
        row->setChecked(wide && chosen);
        if (chosen)
            chosenRow = row;
        connect(row, &QPushButton::clicked, this, [this, loan] { openLoan(loan); });
        rows->addWidget(row);
    }
    m_listLayout->addWidget(m_listBody);
    m_listBody->show(); // shown with its card, also when the card is hidden now (a narrow detail)
    if (hadFocus && chosenRow)
        chosenRow->setFocus();
}

QList<QPushButton *> LoanAccountsScreen::loanRows() const
{
    QList<QPushButton *> rows;
    if (!m_listBody)
        return rows;
    for (QPushButton *button : m_listBody->findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(u"loan:"_s))
            rows << button;
    }
    return rows;
}

void LoanAccountsScreen::renderDetail(const LoansState &s)
{
    const LoanAccount *selected = s.selected();
    const QString signature = selected ? loanSignature(*selected) : QString();
    if (signature != m_detailSignature) {
        m_detailSignature = signature;
        if (m_detail) {
            m_detail->hide();
            m_detail->deleteLater();
            m_detail = nullptr;
        }
        if (selected) {
            const LoanAccount loan = *selected;
            auto *detail = card(content());
            detail->setObjectName(u"loanDetail"_s);
            auto *layout = new QVBoxLayout(detail);
            auto *top = new QHBoxLayout;
            auto *name = new QLabel(loan.name, detail);
            AppText::setRole(name, AppText::Role::heading);
            top->addWidget(name, 1);
            const auto iconButton = [&](QStyle::StandardPixmap icon, const QString &tip) {
                auto *button = new QToolButton(detail);
                button->setIcon(style()->standardIcon(icon));
                button->setToolTip(tip);
                button->setAccessibleName(tip);
                button->setObjectName(tip);
                top->addWidget(button);
                return button;
            };
            connect(iconButton(QStyle::SP_FileDialogDetailedView, u"Edit loan"_s), &QToolButton::clicked,
                    this, [this, loan] { editLoan(loan); });
            connect(iconButton(QStyle::SP_TrashIcon, u"Delete loan"_s), &QToolButton::clicked, this,
                    [this, loan] { deleteLoan(loan); });
            layout->addLayout(top);
            auto *actions = new QHBoxLayout;
            const QList<std::pair<QString, QString>> kinds {{u"Make Payment"_s, u"payment"_s},
                                                            {u"Take More Loan"_s, u"increase"_s},
                                                            {u"Charges On Loan"_s, u"charge"_s}};
            for (const auto &[label, kind] : kinds) {
                auto *button = new QPushButton(label, detail);
                button->setObjectName(label);
                AppButtons::apply(
                    button, kind == u"payment"_s ? AppButtons::Style::filled : AppButtons::Style::outlined);
                connect(button, &QPushButton::clicked, this,
                        [this, loan, kind = kind] { openTxn(loan, kind); });
                actions->addWidget(button);
            }
            actions->addStretch();
            layout->addLayout(actions);
            auto *fields = new QHBoxLayout;
            fields->addWidget(
                new InfoField(u"Balance Amount"_s, money(loan.balance), QColor(0xC92A2A), detail));
            if (!loan.lender.value_or(QString()).isEmpty())
                fields->addWidget(new InfoField(u"Lender Bank"_s, *loan.lender, std::nullopt, detail));
            if (!loan.accountNumber.value_or(QString()).isEmpty())
                fields->addWidget(
                    new InfoField(u"Account Number"_s, *loan.accountNumber, std::nullopt, detail));
            if (loan.interestRate)
                fields->addWidget(new InfoField(u"Interest Rate"_s,
                                                QString(numText(*loan.interestRate) + u"% p.a."_s),
                                                std::nullopt, detail));
            if (loan.termMonths)
                fields->addWidget(new InfoField(u"Term"_s,
                                                QString(QString::number(*loan.termMonths) + u" months"_s),
                                                std::nullopt, detail));
            fields->addStretch();
            layout->addLayout(fields);
            m_detailHolder->addWidget(detail);
            m_detail = detail;
        }
    }

    const QString statementSignature = selected
        ? QString(selected->id + u"|"_s + (s.txnStatus == LoadStatus::success ? u"ok"_s : u"wait"_s))
        : QString();
    if (statementSignature == m_statementSignature) {
        if (m_statement)
            m_statement->setTxns(s.txns);
        return;
    }
    m_statementSignature = statementSignature;
    if (m_statementView) {
        m_statementView->hide();
        m_statementView->deleteLater();
        m_statementView = nullptr;
        m_statement = nullptr;
    }
    if (!selected)
        return;
    if (s.txnStatus == LoadStatus::success) {
        m_statement = new LoanStatementTable(
            s.txns, [this](const LoanTxn &txn) { editTxn(txn); },
            [this](const LoanTxn &txn) { deleteTxn(txn); }, content());
        m_statementView = m_statement;
    } else {
        // Also after a failure, whose message comes as a notice.
        m_statementView = new LoadingView;
    }
    m_statementHolder->addWidget(m_statementView);
}

void LoanAccountsScreen::orderTabs()
{
    // Rebuilt parts join the focus chain at its end; put them back in reading order: the add button, the
    // loans, the chosen loan's buttons, then its statement.
    QList<QWidget *> chain {m_addButton};
    for (QPushButton *row : loanRows())
        chain << row;
    if (m_detail) {
        for (const QString &name : {u"Edit loan"_s, u"Delete loan"_s, u"Make Payment"_s, u"Take More Loan"_s,
                                    u"Charges On Loan"_s}) {
            if (auto *button = m_detail->findChild<QWidget *>(name))
                chain << button;
        }
    }
    if (m_statement)
        chain << m_statement->table()->searchBox() << m_statement->table()->tableView();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void LoanAccountsScreen::openLoan(const LoanAccount &loan)
{
    noteOpened(loan.name);
    m_bloc->add(LoanSelected {loan.id});
    render(m_bloc->state());
}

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

void LoanAccountsScreen::editLoan(const LoanAccount &loan)
{
    showLoanForm(this, *m_loans, *m_cashBank, loan);
}

void LoanAccountsScreen::deleteLoan(const LoanAccount &loan)
{
    std::weak_ptr<LoansBloc> weak = m_bloc.shared();
    confirmDelete(this, QString(u"Delete \""_s + loan.name + u"\"?"_s), u"Delete loan account"_s,
                  [weak, id = loan.id] {
                      if (auto bloc = weak.lock())
                          bloc->add(LoanDeleted {id});
                  });
}

void LoanAccountsScreen::openTxn(const LoanAccount &loan, const QString &kind)
{
    showLoanTxnForm(this, *m_loans, *m_cashBank, loan, kind);
}

void LoanAccountsScreen::editTxn(const LoanTxn &txn)
{
    const LoanAccount *loan = m_bloc->state().selected();
    if (!loan)
        return;
    showLoanTxnForm(this, *m_loans, *m_cashBank, *loan, txn.kind, txn);
}

void LoanAccountsScreen::deleteTxn(const LoanTxn &txn)
{
    if (!txn.id)
        return;
    std::weak_ptr<LoansBloc> weak = m_bloc.shared();
    confirmDelete(this, QString(u"Delete this \""_s + txn.type + u"\" of "_s + money(txn.total) + u"?"_s),
                  u"Delete entry"_s, [weak, id = *txn.id] {
                      if (auto bloc = weak.lock())
                          bloc->add(LoanTxnDeleted {id});
                  });
}

} // namespace orvane

#include "moc_loan_accounts_screen.cpp"
