#include "features/items/items_screen.h"

#include "features/items/category_tab.h"
#include "features/items/items_tab.h"
#include "features/items/units_tab.h"

#include "core/keyboard/keyboard_scope.h"

#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

ItemsScreen::ItemsScreen(ItemsServices services, std::optional<QString> open, std::optional<QString> type,
                         QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_open(std::move(open))
    , m_tabs(new QTabWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    for (const QString &title : {u"PRODUCTS"_s, u"SERVICES"_s, u"CATEGORY"_s, u"UNITS"_s}) {
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 8, 0, 0);
        m_tabs->addTab(page, title);
    }
    // The tab headings lie outside every tab's own keys, and the focus rests on them after the first item
    // of an empty list is saved: the page answers every key the products' or services' tab shown answers.
    auto *scope = new KeyboardScope(u"Items page"_s, {}, m_tabs);
    const auto shownTabAnswering = [this](AppCommand command) -> KeyboardScope * {
        auto *tab = qobject_cast<ItemsTab *>(m_current);
        return tab && tab->scope() && tab->scope()->answers(command) ? tab->scope() : nullptr;
    };
    for (const AppCommand command : AppCommand::values()) {
        scope->setHandler(command, [shownTabAnswering, command] {
            if (KeyboardScope *tab = shownTabAnswering(command))
                tab->handlers().value(command)();
        });
        scope->setAvailableWhen({command},
                                [shownTabAnswering, command] { return shownTabAnswering(command); });
    }
    layout->addWidget(scope);
    const int start = type == u"service"_s ? 1 : 0;
    m_tabs->setCurrentIndex(start);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ItemsScreen::show);
    show(start);
}

void ItemsScreen::show(int index)
{
    // The tab left takes its holders with it; the one shown starts afresh.
    delete m_current;
    m_current = nullptr;
    QWidget *page = m_tabs->widget(index);
    switch (index) {
    case 0:
        m_current = new ItemsTab(m_services, u"product"_s, m_open);
        break;
    case 1:
        m_current = new ItemsTab(m_services, u"service"_s, m_open);
        break;
    case 2:
        m_current = new CategoryTab(m_services);
        break;
    case 3:
        m_current = new UnitsTab(m_services);
        break;
    default:
        return;
    }
    page->layout()->addWidget(m_current);
}

} // namespace orvane

#include "moc_items_screen.cpp"
