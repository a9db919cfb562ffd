#pragma once

#include "features/items/items_services.h"

#include <QWidget>

#include <optional>

class QTabWidget;

namespace orvane {

// "/items": the PRODUCTS, SERVICES, CATEGORY and UNITS tabs. A tab's content (and its holder) lives while
// the tab is shown; `open` is the item first selected on the products and services tabs, and `type`
// "service" starts on SERVICES.
class ItemsScreen : public QWidget
{
    Q_OBJECT

public:
    ItemsScreen(ItemsServices services, std::optional<QString> open, std::optional<QString> type,
                QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    // The content of the tab shown now.
    QWidget *currentContent() const { return m_current; }

private:
    void show(int index);

    ItemsServices m_services;
    std::optional<QString> m_open;
    QTabWidget *m_tabs;
    QWidget *m_current = nullptr;
};

} // namespace orvane
