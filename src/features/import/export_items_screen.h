#pragma once

#include <QWidget>

namespace orvane {

class FileDialogs;
class ItemsRepository;

// Writes every item of the firm to a CSV in the item import's layout.
class ExportItemsScreen : public QWidget
{
    Q_OBJECT

public:
    ExportItemsScreen(ItemsRepository &items, FileDialogs &dialogs, QWidget *parent = nullptr);

private:
    // Loads the items and offers to save them as "items.csv".
    void _export();

    ItemsRepository *m_items;
    FileDialogs *m_dialogs;
};

} // namespace orvane
