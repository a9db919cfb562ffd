#include "features/invoices/invoices_screen.h"

#include "core/keyboard/app_command.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/invoices/invoice_list_rules.h"
#include "features/invoices/invoices_model.h"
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

QString dateText(const QString &iso)
{
    try {
        return displayDate(iso);
    } catch (...) {
        return iso;
    }
}

} // namespace

InvoicesScreen::InvoicesScreen(InvoiceKind kind, Services services, QWidget *parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
    , m_services(std::move(services))
    , m_bloc(std::make_shared<InvoicesBloc>(*m_services.invoices, m_services.bus, m_kind.type))
{
    setObjectName(u"invoicesScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *layout = new QVBoxLayout(page);

    // Title row.
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(m_kind.listTitle, page);
    title->setStyleSheet(u"font-weight: 700; font-size: 18px;"_s);
    titleRow->addWidget(title);
    titleRow->addStretch();
    InvoicesBloc *bloc = m_bloc.get();
    QPointer<InvoicesScreen> self(this);
    m_export = new ExportMenu(
        [self] { return self ? self->exportData() : TableExport {}; }, *m_services.dialogs,
        m_services.firmName ? m_services.firmName : std::function<QString()>([] { return QString(); }), page);
    titleRow->addWidget(m_export);
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add "_s + m_kind.label, page);
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, [this] { go(m_kind.route + u"/new"_s); });
    titleRow->addWidget(add);
    layout->addLayout(titleRow);

    // Period.
    m_period = new PeriodFilterBar(
        bloc->state().range, [bloc](const PeriodRange &range) { bloc->add(InvoicesPeriodChanged {range}); },
        page);
    layout->addWidget(m_period);

    // Totals.
    m_summaryHolder = new QVBoxLayout;
    layout->addLayout(m_summaryHolder);

    // The documents.
    auto *card = new QFrame(page);
    card->setProperty("card", true);
    auto *cardLayout = new QVBoxLayout(card);
    auto *heading = new QLabel(u"Transactions"_s, card);
    heading->setStyleSheet(u"font-weight: 700;"_s);
    cardLayout->addWidget(heading);
    m_search = new QLineEdit(card);
    m_search->setPlaceholderText(u"Search party or number"_s);
    m_search->setAccessibleName(u"Search party or number"_s);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    setTextInputAction(m_search, TextInputAction::search);
    connect(m_search, &QLineEdit::textChanged, this,
            [bloc](const QString &text) { bloc->add(InvoicesSearchChanged {text}); });
    m_search->installEventFilter(this);
    cardLayout->addWidget(m_search);
    m_bodyHolder = new QVBoxLayout;
    cardLayout->addLayout(m_bodyHolder, 1);
    layout->addWidget(card, 1);
    scroll->setWidget(page);

    KeyboardScope::Handlers handlers {
        {AppCommand::newRecord,
         [this] {
             go(m_kind.route + u"/new"_s);
         }},
        {AppCommand::refresh,
         [bloc] {
             bloc->add(InvoicesRequested {});
         }},
        {AppCommand::edit,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, u"edit"_s);
         }},
        {AppCommand::editSelected,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, u"edit"_s);
         }},
        {AppCommand::print,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, u"preview"_s);
         }},
        {AppCommand::delete_,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, u"delete"_s);
         }},
    };
    m_scope = new KeyboardScope(m_kind.listTitle, handlers, scroll, this);
    outer->addWidget(m_scope);

    // Pull-to-refresh reloads and waits for the list to settle.
    std::weak_ptr<InvoicesBloc> weakShared = m_bloc.shared();
    RefreshScope::attach(this, [weakShared]() -> QCoro::Task<> {
        std::shared_ptr<InvoicesBloc> holder = weakShared.lock();
        if (!holder)
            co_return;
        InvoicesBloc *raw = holder.get();
        co_await reloadAndWait(std::move(holder), [raw] { raw->add(InvoicesRequested {}); });
    });

    m_wide = isWide(this);
    m_bloc.bind(this, &InvoicesScreen::render);
    render(bloc->state());
    bloc->add(InvoicesRequested {});
}

InvoicesScreen::~InvoicesScreen() = default;

void InvoicesScreen::go(const QString &location)
{
    if (m_services.go)
        m_services.go(location);
}

void InvoicesScreen::render(const InvoicesState &s)
{
    if (m_period->range() != s.range)
        m_period->setRange(s.range);
    // A new failure text is a notice while documents are held; with none the failure view shows it.
    if (s.error != m_lastError) {
        m_lastError = s.error;
        if (s.error && !s.invoices.isEmpty())
            showError(this, *s.error);
    }
    m_export->setVisible(!s.invoices.isEmpty());
    renderSummary(s);
    renderBody(s);
}

void InvoicesScreen::renderSummary(const InvoicesState &s)
{
    QString title;
    AmountSummaryCard::Lines lines;
    if (invoice_list::convertible(m_kind)) {
        title = u"Total "_s + m_kind.listTitle;
        lines = {{u"Converted"_s, money(s.total() - s.openTotal())}, {u"Open"_s, money(s.openTotal())}};
    } else {
        title = u"Total "_s + m_kind.label + u" Amount"_s;
        lines = {{m_kind.paidLabel, money(s.received())}, {m_kind.balanceLabel, money(s.balance())}};
    }
    QString text = title + u"|"_s + money(s.total());
    for (const auto &line : lines)
        text += u"|"_s + line.first + u"="_s + line.second;
    if (text == m_summaryText)
        return;
    m_summaryText = text;
    if (m_summary) {
        m_summary->hide();
        m_summary->deleteLater();
    }
    m_summary = new AmountSummaryCard(title, money(s.total()), lines);
    m_summary->setMaximumWidth(360);
    m_summary->setObjectName(u"summaryCard"_s);
    m_summaryHolder->addWidget(m_summary, 0, Qt::AlignLeft);
}

void InvoicesScreen::renderBody(const InvoicesState &s)
{
    const QList<InvoiceSummary> visible = s.visible();
    QString shape;
    if (s.status == LoadStatus::initial || s.status == LoadStatus::loading)
        shape = u"loading"_s;
    else if (s.status == LoadStatus::failure && s.invoices.isEmpty())
        shape = u"failure|"_s + s.error.value_or(QString());
    else if (visible.isEmpty())
        shape = s.invoices.isEmpty() ? u"none"_s : u"nomatch"_s;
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
    QPointer<InvoicesBloc> weakBloc(m_bloc.get());
    if (shape == u"loading"_s) {
        m_body = new LoadingView;
    } else if (shape.startsWith(u"failure"_s)) {
        m_body = new ErrorRetry(s.error.value_or(u"Could not load"_s), [weakBloc] {
            if (weakBloc)
                weakBloc->add(InvoicesRequested {});
        });
    } else if (shape == u"none"_s) {
        m_body = new EmptyState(AppIcons::named(u"receipt_long"_s), u"No transactions to show"_s,
                                u"Nothing was billed in this period."_s,
                                EmptyState::Action {u"Add "_s + m_kind.label, [this] {
                                                        go(m_kind.route + u"/new"_s);
                                                    }});
    } else if (shape == u"nomatch"_s) {
        m_body = new EmptyState(AppIcons::named(u"receipt_long"_s), u"No matching transactions"_s);
    } else if (shape == u"table"_s) {
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        m_model = new InvoicesModel(m_kind, box);
        PagedDataTable::Options options;
        options.searchable = false;
        options.sortColumn = InvoicesModel::date;
        options.ascending = false;
        m_table = new PagedDataTable(m_model, options, box);
        m_table->tableView()->setAccessibleName(m_kind.listTitle);
        m_table->tableView()->installEventFilter(this);
        boxLayout->addWidget(m_table);
        QHeaderView *header = m_table->tableView()->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(InvoicesModel::party, QHeaderView::Stretch);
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

QWidget *InvoicesScreen::narrowList(const QList<InvoiceSummary> &docs)
{
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    const bool convertible = invoice_list::convertible(m_kind);
    for (const InvoiceSummary &doc : docs) {
        if (rows->count() > 0) {
            auto *divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            rows->addWidget(divider);
        }
        auto *row = new TapRow([this, doc] { choose(doc, u"preview"_s); }, list);
        row->setObjectName(u"invoiceRow"_s);
        row->setAccessibleName(doc.partyName + u" "_s + doc.number);
        markListRow(row);
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(row);
        name->setText(name->fontMetrics().elidedText(doc.partyName, Qt::ElideRight, 260));
        texts->addWidget(name);
        QString sub;
        if (!doc.number.isEmpty())
            sub = u"#"_s + doc.number + u" · "_s;
        sub += dateText(doc.invoiceDate) + u" · "_s + doc.paymentLabel;
        auto *subtitle = new QLabel(sub, row);
        subtitle->setStyleSheet(u"color: #6B7280;"_s);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto *trailing = new QVBoxLayout;
        auto *amount = new QLabel(money(doc.total), row);
        amount->setStyleSheet(u"font-weight: 700;"_s);
        amount->setAlignment(Qt::AlignRight);
        trailing->addWidget(amount);
        QLabel *second = nullptr;
        if (convertible) {
            second = new QLabel(InvoicesModel::statusText(doc), row);
            second->setStyleSheet(invoice_list::isOpen(doc) ? u"color: #E67700;"_s : u"color: #2B8A3E;"_s);
        } else {
            second = new QLabel(u"Bal "_s + money(doc.balance), row);
            if (doc.balance > 0)
                second->setStyleSheet(u"color: #C92A2A;"_s);
        }
        second->setAlignment(Qt::AlignRight);
        trailing->addWidget(second);
        line->addLayout(trailing);
        auto *more = new QToolButton(row);
        more->setIcon(AppIcons::named(u"more_vert"_s));
        more->setToolTip(u"More"_s);
        more->setAccessibleName(u"More"_s);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setMenu(menuFor(doc, more));
        line->addWidget(more);
        rows->addWidget(row);
    }
    return list;
}

void InvoicesScreen::placeActions()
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
        view->setIndexWidget(shown->index(row, m_model->actionsColumn()), cell);
        // Measured once placed, with the fonts and sheets it is drawn with ("Convert" was cut).
        for (QWidget *part : cell->findChildren<QWidget *>())
            part->ensurePolished();
        cell->setMinimumWidth(cell->sizeHint().width());
        width = std::max(width, cell->sizeHint().width());
    }
    QHeaderView *header = view->horizontalHeader();
    header->setSectionResizeMode(m_model->actionsColumn(), QHeaderView::Fixed);
    // Wide enough for its buttons and for its heading.
    const int heading = header->fontMetrics().horizontalAdvance(
                            m_model->headerData(m_model->actionsColumn(), Qt::Horizontal).toString())
        + 24;
    header->resizeSection(m_model->actionsColumn(), std::max({width + 8, heading, 60}));
}

QWidget *InvoicesScreen::actionsCell(const InvoiceSummary &doc, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    cell->setObjectName(u"actions-"_s + doc.id);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (invoice_list::isOpen(doc) && !m_kind.convertTargets().isEmpty())
        row->addWidget(convertButton(doc, cell));
    auto *preview = new QToolButton(cell);
    preview->setIcon(AppIcons::printer());
    preview->setToolTip(u"Preview / Print"_s);
    preview->setAccessibleName(u"Preview / Print"_s);
    preview->setAutoRaise(true);
    preview->setIconSize(QSize(18, 18));
    connect(preview, &QToolButton::clicked, this, [this, doc] { choose(doc, u"preview"_s); });
    row->addWidget(preview);
    auto *more = new QToolButton(cell);
    more->setObjectName(u"more"_s);
    more->setIcon(AppIcons::named(u"more_vert"_s));
    more->setToolTip(u"More"_s);
    more->setAccessibleName(u"More"_s);
    more->setAutoRaise(true);
    more->setIconSize(QSize(18, 18));
    // The dots say there is a menu; the style's own arrow beside them only crowds the cell.
    more->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(menuFor(doc, more));
    row->addWidget(more);
    row->addStretch();
    return cell;
}

QWidget *InvoicesScreen::convertButton(const InvoiceSummary &doc, QWidget *parent)
{
    const QList<const InvoiceKind *> targets = m_kind.convertTargets();
    auto *button = new QToolButton(parent);
    button->setObjectName(u"convert"_s);
    if (targets.size() == 1) {
        const QString type = targets.first()->type;
        button->setText(u"Convert to "_s + targets.first()->label);
        connect(button, &QToolButton::clicked, this, [this, doc, type] { choose(doc, type); });
    } else {
        button->setText(u"Convert"_s);
        button->setToolTip(u"Convert"_s);
        button->setPopupMode(QToolButton::InstantPopup);
        // The arrow after the text, in the button's own space (the style's indicator overlapped the text).
        button->setIcon(AppIcons::named(u"expand_more"_s));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setLayoutDirection(Qt::RightToLeft);
        button->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
        auto *menu = new QMenu(button);
        for (const InvoiceKind *target : targets) {
            const QString type = target->type;
            menu->addAction(u"Convert to "_s + target->label, this, [this, doc, type] { choose(doc, type); });
        }
        button->setMenu(menu);
    }
    button->setAccessibleName(button->text());
    return button;
}

QMenu *InvoicesScreen::menuFor(const InvoiceSummary &doc, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Built when shown, so that the firm's e-invoice setting is read then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, doc] {
        menu->clear();
        const bool einvoice = m_services.einvoiceEnabled && m_services.einvoiceEnabled();
        for (const InvoiceMenuEntry &entry : invoice_list::menuOf(m_kind, doc, einvoice)) {
            const QString value = entry.value;
            QAction *action = menu->addAction(entry.text);
            action->setData(value);
            connect(action, &QAction::triggered, this, [this, doc, value] { choose(doc, value); });
        }
    });
    return menu;
}

TableExport InvoicesScreen::exportData() const
{
    const InvoicesState &s = m_bloc->state();
    return invoice_list::exportOf(m_kind, s.range, s.visible());
}

std::optional<InvoiceSummary> InvoicesScreen::currentDocument() const
{
    if (!m_table || !m_model)
        return std::nullopt;
    const int record = m_table->currentRecord();
    if (record < 0 || record >= m_model->records().size())
        return std::nullopt;
    return m_model->records().at(record);
}

void InvoicesScreen::choose(const InvoiceSummary &doc, const QString &value)
{
    if (InvoiceKind::maybeOf(value)) {
        go(InvoiceKind::of(value).route + u"/new?from="_s + doc.id);
    } else if (value == u"converted"_s) {
        if (doc.convertedInvoiceId)
            go(invoice_list::convertedRoute(doc));
    } else if (value == u"edit"_s) {
        go(m_kind.route + u"/"_s + doc.id + u"/edit"_s);
    } else if (value == u"preview"_s) {
        go(m_kind.route + u"/"_s + doc.id + u"/preview"_s);
    } else if (value == u"link"_s || value == u"send"_s || value == u"einvoice"_s || value == u"paylink"_s) {
        if (m_services.neighbour)
            m_services.neighbour(this, value, doc);
        else
            showError(this, u"This feature is not available yet"_s);
    } else {
        askDelete(doc);
    }
}

void InvoicesScreen::askDelete(const InvoiceSummary &doc)
{
    QPointer<InvoicesBloc> weakBloc(m_bloc.get());
    const QString id = doc.id;
    confirmDelete(this, invoice_list::deleteQuestion(m_kind, doc), invoice_list::deleteTitle(m_kind),
                  [weakBloc, id] {
                      if (weakBloc)
                          weakBloc->add(InvoiceDeleted {id});
                  });
}

bool InvoicesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down from the search box goes to the first document.
        if (watched == m_search && key->key() == Qt::Key_Down && m_table) {
            m_table->tableView()->setFocus();
            if (!m_table->tableView()->currentIndex().isValid())
                m_table->tableView()->setCurrentIndex(m_table->model()->index(0, 0));
            return true;
        }
        // The menu key (or Shift+F10) opens the current row's menu: convert, open the converted one and
        // the rest, from the keyboard.
        if (m_table && watched == m_table->tableView()
            && (key->key() == Qt::Key_Menu
                || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))) {
            if (auto doc = currentDocument()) {
                QTableView *view = m_table->tableView();
                QMenu *menu = menuFor(*doc, this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                const QRect cell = view->visualRect(view->currentIndex());
                menu->popup(view->viewport()->mapToGlobal(cell.bottomLeft()));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InvoicesScreen::resizeEvent(QResizeEvent *event)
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
