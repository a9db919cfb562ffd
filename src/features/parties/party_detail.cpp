/*
 * Shows the party selected in the parties holder, with its facts in a three-column grid above its
 * transactions. The constructor builds the widgets once and connects the holder's change signal to
 * render, which hides the whole widget when no party is selected and otherwise updates both parts.
 * The buttons look the party up in the holder when clicked and pass it to the callbacks in
 * Actions. The retry button and refresh both reload by adding a PartiesRequested event to the
 * holder.
 */
#include "features/parties/party_detail.h"

#include "data/models/gst.h"
#include "features/parties/parties_bloc.h"
#include "features/parties/party_txn_model.h"
#include "shared/app_icons.h"
#include "shared/badge_tone.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/format.h"
#include "shared/loading_view.h"
#include "shared/paged_data_table.h"
#include "shared/refresh_scope.h"
#include "shared/reload_and_wait.h"
#include "shared/state_switcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QString orDash(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : u"-"_s;
}

// A code that is not in the GST list is returned as it is, so the fact still shows something.
QString stateName(const QString &code)
{
    for (const GstState &state : gstStateCodes()) {
        if (state.code == code)
            return state.name;
    }
    return code;
}

QWidget *detailCard(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"card"_s);
    AppSurface::set(box, AppSurface::Kind::smallCard);
    return box;
}

} // namespace

// Phone, email, billing address and the balance appear for every party, with a dash for an empty
// contact value; the other pairs appear only when the party has something to show. The order here
// is the order on screen, since renderFacts fills the grid row by row from this list.
QList<std::pair<QString, QString>> PartyDetail::facts(const Party &party)
{
    QList<std::pair<QString, QString>> pairs {
        {u"Phone Number"_s, orDash(party.phone)},
        {u"Email"_s, orDash(party.email)},
        {u"Billing Address"_s, orDash(party.billingAddress)},
    };
    if (party.gstin && !party.gstin->isEmpty())
        pairs.append({u"GSTIN"_s, *party.gstin});
    if (party.stateCode && !party.stateCode->isEmpty())
        pairs.append({u"State"_s, stateName(*party.stateCode)});
    if (party.creditLimit)
        pairs.append({u"Credit Limit"_s, money(*party.creditLimit)});
    // The label carries the sign and the amount is shown without it: a balance of -250 gives "To
    // Pay" with the money text of 250. Zero counts as "To Receive".
    pairs.append({party.balance >= 0 ? u"To Receive"_s : u"To Pay"_s, money(std::abs(party.balance))});
    if (party.currencyCode && !party.currencyCode->isEmpty() && party.fxBalance) {
        const double fx = *party.fxBalance;
        // For the code "USD" and a foreign balance of -12.5 the label is "In USD" and the value
        // "To pay 12.50".
        pairs.append({u"In "_s + *party.currencyCode,
                      (fx >= 0 ? u"To receive "_s : u"To pay "_s) + QString::number(std::abs(fx), 'f', 2)});
    }
    if (party.groupName && !party.groupName->isEmpty())
        pairs.append({u"Group"_s, *party.groupName});
    if (party.assignedUserName && !party.assignedUserName->isEmpty())
        pairs.append({u"Salesman"_s, *party.assignedUserName});
    if (party.loyaltyPoints != 0)
        pairs.append({u"Loyalty Points"_s, QString::number(party.loyaltyPoints)});
    for (const AdditionalField &field : party.additionalFields)
        pairs.append({field.name, field.value.isEmpty() ? u"-"_s : field.value});
    return pairs;
}

PartyDetail::PartyDetail(std::shared_ptr<PartiesBloc> bloc, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
    , m_actions(std::move(actions))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    m_card = detailCard(column);
    auto *cardLayout = new QVBoxLayout(m_card);
    auto *header = new QHBoxLayout;
    m_name = new QLabel(m_card);
    AppText::setRole(m_name, AppText::Role::heading);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch gives the name all the spare width, which pushes the buttons to the right end of
    // the header.
    header->addWidget(m_name, 1);
    m_edit = new QToolButton(m_card);
    m_edit->setIcon(AppIcons::named(u"edit"_s));
    m_edit->setToolTip(u"Edit party"_s);
    m_edit->setAccessibleName(u"Edit party"_s);
    // The party is looked up at the click, so the callback gets it as the holder has it now and
    // not as it was when the widget was built.
    connect(m_edit, &QToolButton::clicked, this, [this] {
        if (const auto party = m_bloc->state().selected(); party && m_actions.edit)
            m_actions.edit(*party);
    });
    // Beside the name, before the payment buttons: where it is drawn is where Tab reaches it.
    header->addWidget(m_edit);
    // The callback is checked once here. Without it no button is made, so the click handler below
    // calls it without a further check.
    if (m_actions.payment) {
        for (const auto &[type, label] :
             {std::pair {u"in"_s, u"Payment-In"_s}, std::pair {u"out"_s, u"Payment-Out"_s}}) {
            if (!m_actions.paymentTypes.contains(type))
                continue;
            auto *button = new QToolButton(m_card);
            button->setText(label);
            button->setAccessibleName(label);
            // `type` is copied into the handler, because the loop's pair is gone by the time of a
            // click.
            connect(button, &QToolButton::clicked, this, [this, type] {
                if (const auto party = m_bloc->state().selected())
                    m_actions.payment(*party, type);
            });
            header->addWidget(button);
        }
    }
    cardLayout->addLayout(header);
    m_facts = new QGridLayout;
    m_facts->setHorizontalSpacing(24);
    for (int column = 0; column < 3; ++column)
        m_facts->setColumnStretch(column, 1);
    cardLayout->addLayout(m_facts);
    layout->addWidget(m_card);

    auto *txnCard = detailCard(column);
    auto *txnLayout = new QVBoxLayout(txnCard);
    auto *txnTitle = new QLabel(u"Transactions"_s, txnCard);
    AppText::setRole(txnTitle, AppText::Role::bold);
    txnLayout->addWidget(txnTitle);
    m_txnSwitcher = new StateSwitcher(txnCard);
    txnLayout->addWidget(m_txnSwitcher, 1);
    layout->addWidget(txnCard, 1);
    scroll->setWidget(column);
    outer->addWidget(scroll);

    // The model and the table are made once and live as long as this widget. renderTransactions
    // puts the box into the switcher when there are transactions to show, and after that only
    // changes the model's records.
    m_model = new PartyTxnModel(this);
    m_tableBox = new QWidget(this);
    auto *tableLayout = new QVBoxLayout(m_tableBox);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_table = new PagedDataTable(m_model,
                                 PagedDataTable::Options {.searchable = true,
                                                          .searchHint = u"Search transactions"_s,
                                                          .sortColumn = PartyTxnModel::date,
                                                          .ascending = false},
                                 m_tableBox);
    tableLayout->addWidget(m_table);
    m_tableBox->setMinimumHeight(320);
    connect(m_table, &PagedDataTable::rowActivated, this, [this](int record) {
        const QList<PartyTxn> &txns = m_model->records();
        // `record` is used as an index into the model's records, so it must lie within the list
        // before `at` is called.
        if (record < 0 || record >= txns.size())
            return;
        const PartyTxn &txn = txns.at(record);
        // A row without an id (the opening balance) does not react.
        if (txn.id && m_actions.open)
            m_actions.open(txn);
    });

    // The refresh callback holds the bloc weakly, so it does not keep the bloc alive by itself.
    std::weak_ptr<PartiesBloc> weak = m_bloc;
    RefreshScope::attach(this, [weak] { return refresh(weak); });
    connect(m_bloc.get(), &HolderBase::changed, this, &PartyDetail::render);
    // The signal reports only later changes, so the state the holder already has is drawn here.
    render();
}

QCoro::Task<> PartyDetail::refresh(std::weak_ptr<PartiesBloc> bloc)
{
    // The shared pointer lives in the coroutine until the reload is over, which also keeps `raw`
    // valid for the trigger. When the holder is already gone, the refresh completes at once
    // without a request.
    std::shared_ptr<PartiesBloc> holder = bloc.lock();
    if (!holder)
        co_return;
    PartiesBloc *raw = holder.get();
    std::function<void()> trigger = [raw] {
        raw->add(PartiesRequested {});
    };
    auto reloading = reloadAndWait(holder, std::move(trigger));
    co_await std::move(reloading);
}

void PartyDetail::render()
{
    const PartiesState &s = m_bloc->state();
    const std::optional<Party> party = s.selected();
    // The widget hides itself when the selected id is unset or no longer in the list. The old
    // texts stay in the hidden labels until a party is selected again.
    setVisible(party.has_value());
    if (!party)
        return;
    renderFacts(*party);
    renderTransactions(s);
}

void PartyDetail::renderFacts(const Party &party)
{
    const auto pairs = facts(party);
    // The name and all pairs are joined into one key, such as "Asha", then "Phone Number", a tab
    // and "-". While it stays the same the labels are kept, so a state change that does not touch
    // the facts, such as newly loaded transactions, neither rebuilds them nor drops text the user
    // has marked for copying.
    QString key = party.name;
    for (const auto &[label, value] : pairs)
        key += u'\n' + label + u'\t' + value;
    if (key == m_shownFactsKey)
        return;
    m_shownFactsKey = key;
    m_name->setText(party.name);
    // takeAt gives up only the layout item. The widget remains a child of m_card and would still
    // be drawn under the new pairs if it were not deleted too.
    while (QLayoutItem *item = m_facts->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    constexpr int kPerRow = 3;
    for (int i = 0; i < pairs.size(); ++i) {
        const auto &[label, value] = pairs.at(i);
        auto *pair = new QWidget(m_card);
        auto *pairLayout = new QVBoxLayout(pair);
        pairLayout->setContentsMargins(0, 4, 0, 4);
        pairLayout->setSpacing(1);
        auto *caption = new QLabel(label, pair);
        AppText::setRoles(caption, {AppText::Role::muted, AppText::Role::caption});
        auto *text = new QLabel(value, pair);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The amount is shown without its sign, so the tone is taken from the signed balance.
        if (label == u"To Receive"_s || label == u"To Pay"_s)
            AppText::setRoles(text, {AppText::balanceTone(party.balance), AppText::Role::strong});
        pairLayout->addWidget(caption);
        pairLayout->addWidget(text);
        // Each pair fills its column, so a long value (an address) wraps to the column's width and the row
        // grows to hold every line.
        m_facts->addWidget(pair, i / kPerRow, i % kPerRow, Qt::AlignTop);
    }
}

void PartyDetail::renderTransactions(const PartiesState &s)
{
    std::weak_ptr<PartiesBloc> weak = m_bloc;
    switch (s.txnStatus) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        // render runs on every change of the holder. The key check keeps a loading view that is
        // already shown instead of replacing it with a new one.
        if (m_txnSwitcher->key() != u"loading"_s)
            m_txnSwitcher->show(u"loading"_s, new LoadingView);
        return;
    case LoadStatus::failure:
        // There is no key check here, so each render in this state makes a new view with the
        // current error text. Its retry handler holds the bloc weakly and does nothing once the
        // bloc is gone.
        m_txnSwitcher->show(u"failure"_s,
                            new ErrorRetry(s.error.value_or(u"Could not load transactions"_s), [weak] {
                                if (auto bloc = weak.lock())
                                    bloc->add(PartiesRequested {});
                            }));
        return;
    case LoadStatus::success:
        break;
    }
    if (s.txns.isEmpty()) {
        if (m_txnSwitcher->key() != u"empty"_s) {
            auto *empty = new EmptyState(AppIcons::named(u"receipt_long"_s), u"No transactions to show"_s,
                                         u"You haven't added any transactions yet."_s);
            empty->setFixedHeight(260);
            m_txnSwitcher->show(u"empty"_s, empty);
        }
        return;
    }
    // The records are set on every render, before the switch, so the table already has its rows
    // when it appears. While it is shown, new transactions change its rows and not the widget.
    m_model->setRecords(s.txns);
    if (m_txnSwitcher->key() != u"table"_s)
        m_txnSwitcher->showKept(u"table"_s, m_tableBox);
}

} // namespace orvane

#include "moc_party_detail.cpp"
