/*
 * Shows where one product's stock lies, as headed sections of fields and chips. The constructor
 * picks a holder, or none when there is nothing to show, binds render() to it and draws once;
 * after that each state the holder reports rebuilds the whole content. The widget keeps no rows of
 * its own between states, so the layout and its child widgets are the only record of what is
 * shown.
 */
#include "features/items/item_stock_breakdown.h"

#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/flow_layout.h"
#include "shared/format.h"
#include "shared/info_field.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr int kShownSerials = 60;

std::shared_ptr<StockBreakdownCubit> holderFor(ItemsRepository &repository, const Item &item, bool godowns,
                                               bool batches, bool serials)
{
    // A null holder is a normal outcome here; render() and holder() both allow for it.
    if (item.type != u"product"_s || (!godowns && !batches && !serials))
        return nullptr;
    return std::make_shared<StockBreakdownCubit>(repository, item.id, godowns, batches, serials);
}

QLabel *chip(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"chip"_s);
    AppSurface::set(label, AppSurface::Kind::shadeChip);
    return label;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppText::setRole(label, AppText::Role::strong);
    return label;
}

} // namespace

ItemStockBreakdown::ItemStockBreakdown(ItemsRepository &repository, const Item &item, bool godowns,
                                       bool batches, bool serials, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_cubit(holderFor(repository, item, godowns, batches, serials))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 8, 0, 0);
    setObjectName(keyFor(item));
    m_cubit.bind(this, &ItemStockBreakdown::render);
    // Draws the first picture directly; with a null holder this just hides the widget.
    render();
}

ItemStockBreakdown::~ItemStockBreakdown() = default;

QString ItemStockBreakdown::keyFor(const Item &item)
{
    // Seventeen significant digits tell any two different doubles apart, so a changed quantity
    // changes the key. Item "a7" with 2.5 in stock gives "breakdown-a7-2.5".
    return u"breakdown-"_s + item.id + u"-"_s + QString::number(item.stockQty, 'g', 17);
}

void ItemStockBreakdown::render()
{
    // A layout item does not own its widget, so the widget is deleted first and then the item.
    // Without that, old labels would stay as children and chipTexts() would still find them.
    // Deleting a section's box takes its chips along.
    while (QLayoutItem *old = m_layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    if (!m_cubit || m_cubit->state().empty()) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const StockBreakdown &s = m_cubit->state();
    const QString unit = m_item.unit.value_or(QString());
    if (!s.godowns.isEmpty()) {
        m_layout->addWidget(heading(u"In stores"_s, this));
        for (const GodownStock &g : s.godowns)
            m_layout->addWidget(new InfoField(g.name, qty(g.quantity) + u" "_s + unit, std::nullopt, this));
    }
    if (!s.batches.isEmpty()) {
        m_layout->addWidget(heading(u"Batches"_s, this));
        auto *box = new QWidget(this);
        auto *flow = new FlowLayout(box);
        for (const ItemBatch &b : s.batches) {
            QString text = b.batchNo + u" · "_s + qty(b.quantity);
            if (b.expiryDate)
                text += u" · exp "_s + displayDateOr(b.expiryDate);
            flow->addWidget(chip(text, box));
        }
        m_layout->addWidget(box);
    }
    if (!s.serials.isEmpty()) {
        // The heading counts all serials, even when fewer chips follow.
        m_layout->addWidget(
            heading(u"Serial numbers in stock ("_s + QString::number(s.serials.size()) + u")"_s, this));
        auto *box = new QWidget(this);
        box->setObjectName(u"serials"_s);
        auto *flow = new FlowLayout(box);
        // The cap keeps a long list from creating a widget for each serial. With 75 serials, 60
        // chips and "…and 15 more" appear; with exactly 60, the closing line is left out.
        for (qsizetype i = 0; i < std::min<qsizetype>(kShownSerials, s.serials.size()); ++i)
            flow->addWidget(chip(s.serials.at(i), box));
        m_layout->addWidget(box);
        if (s.serials.size() > kShownSerials) {
            auto *more =
                new QLabel(u"…and "_s + QString::number(s.serials.size() - kShownSerials) + u" more"_s, this);
            more->setObjectName(u"moreSerials"_s);
            AppText::setRole(more, AppText::Role::muted);
            m_layout->addWidget(more);
        }
    }
}

QStringList ItemStockBreakdown::chipTexts() const
{
    QStringList texts;
    // The search goes down into the section boxes and matches by object name, which leaves out the
    // headings and the "more" line.
    for (const QLabel *label : findChildren<QLabel *>(u"chip"_s))
        texts << label->text();
    return texts;
}

} // namespace orvane

#include "moc_item_stock_breakdown.cpp"
