#pragma once

#include "features/items/items_bloc.h"
#include "features/items/items_services.h"
#include "shared/bound_holder.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvane {

class ItemDetail;
class KeyboardScope;
class PagedListPane;
class StateSwitcher;
struct TableExport;

// Deletes `item` after asking; "Item deleted" or the server's message while `context` is shown. The one
// delete path of the items screen.
void deleteItem(QWidget *context, ItemsRepository &repository, const Item &item);

// The PRODUCTS or SERVICES tab: the searchable list beside (or, on a narrow window, in front of) the
// selected item's detail. Owns its ItemsBloc, made when the tab is shown and closed when it goes.
class ItemsTab : public QWidget
{
    Q_OBJECT

public:
    ItemsTab(ItemsServices services, const QString &type, std::optional<QString> openId,
             QWidget *parent = nullptr);
    ~ItemsTab() override;

    ItemsBloc &holder() const { return *m_bloc; }
    const QString &type() const { return m_type; }

    void addItem();
    void editSelected();
    void deleteSelected();
    void adjustSelected();
    // What a click on a row does: selects it; on a narrow window shows its detail page.
    void open(const Item &item);

    QLineEdit *searchBox() const { return m_search; }
    QPushButton *addButton() const { return m_add; }
    PagedListPane *listPane() const { return m_pane; }
    ItemDetail *detail() const { return m_detail; }
    StateSwitcher *switcher() const { return m_switcher; }
    KeyboardScope *scope() const { return m_scope; }
    TableExport exportRows() const;
    // Whether the detail stands beside the list.
    bool wide() const;
    // Whether the narrow window's detail page stands in front of the list.
    bool showsDetailPage() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void renderList(const ItemsState &state, const FirmSettings &settings);
    void placeDetail();
    QWidget *buildContent();
    QWidget *rowFor(const Item &item, const FirmSettings &settings);

    ItemsServices m_services;
    QString m_type;
    BoundHolder<ItemsBloc> m_bloc;
    StateSwitcher *m_switcher;
    QWidget *m_content = nullptr;
    KeyboardScope *m_scope = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_add = nullptr;
    QWidget *m_listColumn = nullptr;
    QWidget *m_listHolder = nullptr;
    PagedListPane *m_pane = nullptr;
    QStackedWidget *m_narrow = nullptr;
    QWidget *m_detailPage = nullptr;
    QLabel *m_detailTitle = nullptr;
    QWidget *m_wideBox = nullptr;
    ItemDetail *m_detail = nullptr;
    const void *m_listedItems = nullptr; // the load the list pane was built for
    QString m_listedSearch;
    QString m_listedSelection;
    QString m_openedId; // the item of the narrow detail page
    bool m_listedStock = true;
};

} // namespace orvane
