#pragma once

#include "data/models/firm_settings.h"
#include "features/items/items_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class ItemsBloc;
class ItemStockBreakdown;
class ItemsRepository;
class KeyboardPrefsCubit;
class MovementsModel;
class PagedDataTable;
class StateSwitcher;

// The selected item of an items tab: a card of its facts with the stock breakdown and, for a product, the
// TRANSACTIONS card of its stock movements.
class ItemDetail : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const Item &)> edit;
        std::function<void(const Item &)> adjust; // none: stock adjustment is not offered
    };

    // `prefs` (may be null) gives the key ADJUST ITEM shows in the Keyboard Only mode.
    ItemDetail(ItemsRepository &repository, std::shared_ptr<ItemsBloc> bloc, KeyboardPrefsCubit *prefs,
               Actions actions, QWidget *parent = nullptr);
    ~ItemDetail() override;

    void render(const ItemsState &state, const FirmSettings &settings);

    QLabel *nameLabel() const { return m_name; }
    QPushButton *adjustButton() const { return m_adjust; }
    // The facts shown now as "label: value".
    QStringList facts() const;
    ItemStockBreakdown *breakdown() const { return m_breakdown; }
    StateSwitcher *transactions() const { return m_transactions; }
    PagedDataTable *movementsTable() const { return m_table; }
    QWidget *transactionsCard() const { return m_transactionsCard; }

private:
    ItemsRepository *m_repository;
    std::shared_ptr<ItemsBloc> m_bloc;
    Actions m_actions;
    std::optional<Item> m_item;
    QWidget *m_card;
    QLabel *m_name;
    QToolButton *m_edit;
    QPushButton *m_adjust;
    QWidget *m_facts = nullptr;
    QVBoxLayout *m_cardLayout;
    ItemStockBreakdown *m_breakdown = nullptr;
    QString m_breakdownKey;
    QWidget *m_transactionsCard;
    StateSwitcher *m_transactions;
    MovementsModel *m_model;
    PagedDataTable *m_table = nullptr;
    QString m_transactionsKey;
};

} // namespace orvane
