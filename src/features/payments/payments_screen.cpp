#include "features/payments/payments_screen.h"

#include "core/keyboard/app_command.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/payments/payment_list_rules.h"
#include "features/payments/payments_model.h"
#include "shared/amount_summary_card.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/period_filter_bar.h"
#include "shared/refresh_scope.h"
#include "shared/reload_and_wait.h"
#include "shared/table_rows_model.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A narrow row that opens on a click, or on Enter or Space once it has the focus.
class TapRow : public QFrame
{
public:
    TapRow(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_onTap && event->button() == Qt::LeftButton)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_onTap
            && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                || event->key() == Qt::Key_Space)) {
            m_onTap();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

QToolButton *moreButton(QMenu *menu, QWidget *parent)
{
    auto *more = new QToolButton(parent);
    more->setObjectName(u"more"_s);
    more->setIcon(AppIcons::named(u"more_vert"_s));
    more->setToolTip(u"More"_s);
    more->setAccessibleName(u"More"_s);
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    menu->setParent(more, menu->windowFlags());
    more->setMenu(menu);
    return more;
}

} // namespace

PaymentsScreen::PaymentsScreen(PaymentKind kind, Services services, QWidget *parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
    , m_services(std::move(services))
    , m_bloc(std::make_shared<PaymentsBloc>(*m_services.payments, *m_services.bus, m_kind.type))
{
    setObjectName(u"paymentsScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *layout = new QVBoxLayout(page);

    // Title row.
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(m_kind.label, page);
    title->setStyleSheet(u"font-weight: 700; font-size: 18px;"_s);
    titleRow->addWidget(title);
    titleRow->addStretch();
    PaymentsBloc *bloc = m_bloc.get();
    QPointer<PaymentsScreen> self(this);
    m_export = new ExportMenu(
        [self] { return self ? self->exportData() : TableExport {}; }, *m_services.dialogs,
        m_services.firmName ? m_services.firmName : std::function<QString()>([] { return QString(); }), page);
    titleRow->addWidget(m_export);
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add "_s + m_kind.label, page);
    add->setObjectName(u"addPayment"_s);
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    titleRow->addWidget(add);
    layout->addLayout(titleRow);

    // Period.
    m_period = new PeriodFilterBar(
        bloc->state().range, [bloc](const PeriodRange &range) { bloc->add(PaymentsPeriodChanged {range}); },
        page);
    layout->addWidget(m_period);

    // Total.
    m_summaryHolder = new QVBoxLayout;
    layout->addLayout(m_summaryHolder);

    // The payments.
    auto *card = new QFrame(page);
    card->setProperty("card", true);
    auto *cardLayout = new QVBoxLayout(card);
    auto *headingRow = new QHBoxLayout;
    auto *heading = new QLabel(u"Transactions"_s, card);
    heading->setStyleSheet(u"font-weight: 700;"_s);
    headingRow->addWidget(heading);
    headingRow->addStretch();
    m_search = new QLineEdit(card);
    m_search->setFixedWidth(240);
    m_search->setPlaceholderText(u"Search party or number"_s);
    m_search->setAccessibleName(u"Search party or number"_s);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    setTextInputAction(m_search, TextInputAction::search);
    connect(m_search, &QLineEdit::textChanged, this,
            [bloc](const QString &text) { bloc->add(PaymentsSearchChanged {text}); });
    m_search->installEventFilter(this);
    headingRow->addWidget(m_search);
    cardLayout->addLayout(headingRow);
    m_bodyHolder = new QVBoxLayout;
    cardLayout->addLayout(m_bodyHolder, 1);
    layout->addWidget(card, 1);
    scroll->setWidget(page);

    const auto onCurrent = [this](const QString &value) {
        return [this, value] {
            if (auto payment = currentPayment())
                choose(*payment, value);
        };
    };
    KeyboardScope::Handlers handlers {
        {AppCommand::newRecord,
         [this] {
             openForm(std::nullopt);
         }},
        {AppCommand::refresh,
         [bloc] {
             bloc->add(PaymentsRequested {});
         }},
        {AppCommand::edit, onCurrent(u"edit"_s)},
        {AppCommand::editSelected, onCurrent(u"edit"_s)},
        {AppCommand::print, onCurrent(u"receipt"_s)},
        {AppCommand::delete_, onCurrent(u"delete"_s)},
    };
    m_scope = new KeyboardScope(m_kind.label, handlers, scroll, this);
    outer->addWidget(m_scope);

    // Pull-to-refresh reloads and waits for the list to settle.
    std::weak_ptr<PaymentsBloc> weakShared = m_bloc.shared();
    RefreshScope::attach(this, [weakShared]() -> QCoro::Task<> {
        std::shared_ptr<PaymentsBloc> holder = weakShared.lock();
        if (!holder)
            co_return;
        PaymentsBloc *raw = holder.get();
        co_await reloadAndWait(std::move(holder), [raw] { raw->add(PaymentsRequested {}); });
    });

    m_wide = isWide(this);
    m_bloc.bind(this, &PaymentsScreen::render);
    render(bloc->state());
    bloc->add(PaymentsRequested {});
}

PaymentsScreen::~PaymentsScreen() = default;

void PaymentsScreen::openForm(std::optional<Payment> payment)
{
    if (m_services.openForm)
        m_services.openForm(this, std::move(payment));
}

void PaymentsScreen::render(const PaymentsState &s)
{
    if (m_period->range() != s.range)
        m_period->setRange(s.range);
    // A new failure is a notice while payments are shown; with none the failure view shows it.
    if (s.error != m_lastError) {
        m_lastError = s.error;
        if (s.error && !s.payments.isEmpty())
            showError(this, *s.error);
    }
    m_export->setVisible(!s.payments.isEmpty());
    renderSummary(s);
    renderBody(s);
}

void PaymentsScreen::renderSummary(const PaymentsState &s)
{
    const double total = s.total();
    if (m_summary && total == m_shownTotal)
        return;
    m_shownTotal = total;
    if (m_summary) {
        m_summary->hide();
        m_summary->deleteLater();
    }
    m_summary = new AmountSummaryCard(u"Total Amount"_s, money(total), {{m_kind.paidLabel, money(total)}});
    m_summary->setMaximumWidth(360);
    m_summary->setObjectName(u"summaryCard"_s);
    m_summaryHolder->addWidget(m_summary, 0, Qt::AlignLeft);
}

void PaymentsScreen::renderBody(const PaymentsState &s)
{
    const QList<Payment> visible = s.visible();
    QString shape;
    if (s.status == LoadStatus::initial || s.status == LoadStatus::loading)
        shape = u"loading"_s;
    else if (s.status == LoadStatus::failure && s.payments.isEmpty())
        shape = u"failure|"_s + s.error.value_or(QString());
    else if (visible.isEmpty())
        shape = s.payments.isEmpty() ? u"none"_s : u"nomatch"_s;
    else
        shape = m_wide ? u"table"_s : u"list"_s;

    if (shape == m_bodyShape && shape == u"table"_s) {
        m_model->setRecords(visible);
        placeActions();
        return;
    }
    if (shape == m_bodyShape && shape != u"list"_s)
        return;
    const bool hadFocus = m_body && m_body->isAncestorOf(QApplication::focusWidget());
    m_bodyShape = shape;
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
        m_table = nullptr;
        m_model = nullptr;
    }
    QPointer<PaymentsBloc> weakBloc(m_bloc.get());
    if (shape == u"loading"_s) {
        m_body = new LoadingView;
    } else if (shape.startsWith(u"failure"_s)) {
        m_body = new ErrorRetry(s.error.value_or(u"Could not load"_s), [weakBloc] {
            if (weakBloc)
                weakBloc->add(PaymentsRequested {});
        });
    } else if (shape == u"none"_s) {
        m_body = new EmptyState(AppIcons::named(u"account_balance_wallet"_s), u"No transactions to show"_s,
                                u"No payments were recorded in this period."_s,
                                EmptyState::Action {u"Add "_s + m_kind.label, [this] {
                                                        openForm(std::nullopt);
                                                    }});
    } else if (shape == u"nomatch"_s) {
        m_body = new EmptyState(AppIcons::named(u"account_balance_wallet"_s), u"No matching transactions"_s);
    } else if (shape == u"table"_s) {
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        m_model = new PaymentsModel(m_kind, box);
        PagedDataTable::Options options;
        options.searchable = false;
        options.sortColumn = PaymentsModel::date;
        options.ascending = false;
        m_table = new PagedDataTable(m_model, options, box);
        m_table->tableView()->setAccessibleName(m_kind.label);
        m_table->tableView()->installEventFilter(this);
        boxLayout->addWidget(m_table);
        QHeaderView *header = m_table->tableView()->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(PaymentsModel::party, QHeaderView::Stretch);
        header->setStretchLastSection(false);
        connect(m_table, &PagedDataTable::rowActivated, this, [this](int record) {
            if (m_model && record >= 0 && record < m_model->records().size())
                choose(m_model->records().at(record), u"edit"_s);
        });
        const auto queue = [this] {
            if (m_placeQueued)
                return;
            m_placeQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_placeQueued = false;
                placeActions();
            });
        };
        TableRowsModel *shown = m_table->model();
        connect(shown, &QAbstractItemModel::modelReset, this, queue);
        connect(shown, &QAbstractItemModel::layoutChanged, this, queue);
        connect(shown, &QAbstractItemModel::rowsInserted, this, queue);
        connect(shown, &QAbstractItemModel::rowsRemoved, this, queue);
        m_model->setRecords(visible);
        m_body = box;
        placeActions();
    } else {
        m_body = narrowList(visible);
    }
    m_bodyHolder->addWidget(m_body);
    if (hadFocus && m_table)
        m_table->tableView()->setFocus();
}

QWidget *PaymentsScreen::narrowList(const QList<Payment> &payments)
{
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const Payment &payment : payments) {
        auto *divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        rows->addWidget(divider);
        auto *row = new TapRow([this, payment] { choose(payment, u"edit"_s); }, list);
        row->setObjectName(u"paymentRow"_s);
        row->setAccessibleName(payment.partyName + u" "_s + payment.number);
        markListRow(row);
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(row);
        name->setText(name->fontMetrics().elidedText(payment.partyName, Qt::ElideRight, 260));
        texts->addWidget(name);
        auto *subtitle = new QLabel(u"#"_s + payment.number + u" · "_s + displayDateOr(payment.paymentDate)
                                        + u" · "_s + payment_list::modeText(payment),
                                    row);
        subtitle->setStyleSheet(u"color: #6B7280;"_s);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto *amount = new QLabel(payment_list::amountText(payment, payment.amount), row);
        amount->setStyleSheet(u"font-weight: 600;"_s);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(amount);
        line->addWidget(moreButton(menuFor(payment, row), row));
        rows->addWidget(row);
    }
    rows->addStretch();
    return list;
}

void PaymentsScreen::placeActions()
{
    if (!m_table || !m_model)
        return;
    TableRowsModel *shown = m_table->model();
    QTableView *view = m_table->tableView();
    int width = 0;
    for (int row = 0; row < shown->rowCount(); ++row) {
        const int record = shown->sourceRow(row);
        if (record < 0 || record >= m_model->records().size())
            continue;
        QWidget *cell = actionsCell(m_model->records().at(record), view);
        width = std::max(width, cell->sizeHint().width());
        view->setIndexWidget(shown->index(row, PaymentsModel::actions), cell);
    }
    QHeaderView *header = view->horizontalHeader();
    // Wide enough for its buttons and for its heading.
    const int heading = header->fontMetrics().horizontalAdvance(
                            m_model->headerData(PaymentsModel::actions, Qt::Horizontal).toString())
        + 24;
    header->setSectionResizeMode(PaymentsModel::actions, QHeaderView::Fixed);
    header->resizeSection(PaymentsModel::actions, std::max({width + 8, heading, 60}));
}

QWidget *PaymentsScreen::actionsCell(const Payment &payment, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    cell->setObjectName(u"actions-"_s + payment.id);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *receipt = new QToolButton(cell);
    receipt->setObjectName(u"receipt"_s);
    receipt->setIcon(AppIcons::printer());
    receipt->setToolTip(u"Receipt / Print"_s);
    receipt->setAccessibleName(u"Receipt / Print"_s);
    receipt->setAutoRaise(true);
    connect(receipt, &QToolButton::clicked, this, [this, payment] { choose(payment, u"receipt"_s); });
    row->addWidget(receipt);
    row->addWidget(moreButton(menuFor(payment, cell), cell));
    row->addStretch();
    return cell;
}

QMenu *PaymentsScreen::menuFor(const Payment &payment, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto add = [this, menu, payment](const QString &text, const QString &value) {
        QAction *action = menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, payment, value] { choose(payment, value); });
    };
    add(u"View/Edit"_s, u"edit"_s);
    add(u"Receipt / Print"_s, u"receipt"_s);
    if (m_kind == PaymentKind::paymentIn() && m_services.sendReceipt)
        add(u"Send receipt"_s, u"send"_s);
    add(u"Delete"_s, u"delete"_s);
    return menu;
}

TableExport PaymentsScreen::exportData() const
{
    const PaymentsState &s = m_bloc->state();
    return payment_list::exportOf(m_kind, s.range, s.visible());
}

std::optional<Payment> PaymentsScreen::currentPayment() const
{
    if (!m_table || !m_model)
        return std::nullopt;
    const int record = m_table->currentRecord();
    if (record < 0 || record >= m_model->records().size())
        return std::nullopt;
    return m_model->records().at(record);
}

void PaymentsScreen::choose(const Payment &payment, const QString &value)
{
    if (value == u"edit"_s) {
        openForm(payment);
    } else if (value == u"receipt"_s) {
        if (m_services.go)
            m_services.go(payment_list::receiptRoute(m_kind, payment));
    } else if (value == u"send"_s) {
        if (m_services.sendReceipt && m_kind == PaymentKind::paymentIn())
            m_services.sendReceipt(this, payment, payment_list::sendMessage(payment));
    } else if (value == u"delete"_s) {
        askDelete(payment);
    }
}

void PaymentsScreen::askDelete(const Payment &payment)
{
    QPointer<PaymentsBloc> weakBloc(m_bloc.get());
    const QString id = payment.id;
    confirmDelete(this, payment_list::deleteQuestion(payment), payment_list::deleteTitle(m_kind),
                  [weakBloc, id] {
                      if (weakBloc)
                          weakBloc->add(PaymentDeleted {id});
                  });
}

bool PaymentsScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down from the search box goes to the first payment.
        if (watched == m_search && key->key() == Qt::Key_Down && m_table) {
            m_table->tableView()->setFocus();
            if (!m_table->tableView()->currentIndex().isValid())
                m_table->tableView()->setCurrentIndex(m_table->model()->index(0, 0));
            return true;
        }
        // The menu key (or Shift+F10) opens the current row's menu.
        if (m_table && watched == m_table->tableView()
            && (key->key() == Qt::Key_Menu
                || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))) {
            if (auto payment = currentPayment()) {
                QTableView *view = m_table->tableView();
                QMenu *menu = menuFor(*payment, this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                const QRect cell = view->visualRect(view->currentIndex());
                menu->popup(view->viewport()->mapToGlobal(cell.bottomLeft()));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaymentsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide(this);
    if (wide == m_wide)
        return;
    m_wide = wide;
    m_bodyShape.clear();
    renderBody(m_bloc->state());
}

} // namespace orvane
