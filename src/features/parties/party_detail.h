#pragma once

#include "data/models/party.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class PagedDataTable;
class PartiesBloc;
class PartyTxnModel;
class StateSwitcher;
struct PartiesState;

// The selected party's facts and its transactions, as the parties holder holds them.
class PartyDetail : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const Party &)> edit;
        std::function<void(const PartyTxn &)> open; // a row with an id was activated
        // A new payment of `type` ("in" or "out") for the party; without it the buttons are not shown.
        std::function<void(const Party &, const QString &type)> payment;
        // The kinds of payment the user may record, each with its button: a salesman records payments in
        // only, which is all the service takes from him.
        QStringList paymentTypes {QStringLiteral("in"), QStringLiteral("out")};
    };

    PartyDetail(std::shared_ptr<PartiesBloc> bloc, Actions actions, QWidget *parent = nullptr);

    // What pulling the list or the detail down does: reloads the list and completes once the holder has
    // answered (as the kit's reload does).
    static QCoro::Task<> refresh(std::weak_ptr<PartiesBloc> bloc);

    // The label and value pairs shown for `party`, in order.
    static QList<std::pair<QString, QString>> facts(const Party &party);

    PagedDataTable *transactionsTable() const { return m_table; }
    QToolButton *editButton() const { return m_edit; }

private:
    void render();
    void renderFacts(const Party &party);
    void renderTransactions(const PartiesState &state);

    std::shared_ptr<PartiesBloc> m_bloc;
    Actions m_actions;
    QWidget *m_card;
    QLabel *m_name;
    QToolButton *m_edit;
    QGridLayout *m_facts;
    StateSwitcher *m_txnSwitcher;
    PartyTxnModel *m_model;
    PagedDataTable *m_table = nullptr;
    QWidget *m_tableBox = nullptr;
    QString m_shownFactsKey;
};

} // namespace orvane
