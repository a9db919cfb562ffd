#pragma once

#include "data/models/item.h"
#include "features/items/items_services.h"

#include <QWidget>

class QVBoxLayout;

namespace orvane {

// The UNITS tab: the catalog's units with adding and deleting.
class UnitsTab : public QWidget
{
    Q_OBJECT

public:
    explicit UnitsTab(ItemsServices services, QWidget *parent = nullptr);

    void deleteUnit(const Unit &unit);

private:
    void render();

    ItemsServices m_services;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
};

} // namespace orvane
