/*
 * Turns scans, typing, taps and keys into calls on the cubit, and paints the state that comes
 * back. Nothing here changes the bill directly: scan and addRow ask the cubit, and render brings
 * the new search, tiles and quantities to the widgets. A code not found while only part of the
 * item list is in waits in m_waitingScans, until a render with the whole list queues scanWaiting.
 * Two event filters, owned by the widgets they watch, handle the keys.
 */
#include "features/pos/item_picker.h"

#include "core/keyboard/scan_field.h"
#include "features/pos/item_grid_model.h"
#include "features/pos/item_tile_delegate.h"
#include "features/pos/pos_cubit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Enter or Space on the focused tile adds it, as a tap does.
class TileKeys : public QObject
{
public:
    TileKeys(QListView *grid, std::function<void(int)> add)
        : QObject(grid)
        , m_grid(grid)
        , m_add(std::move(add))
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return false;
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            m_add(current.row());
        // The key is consumed even with no current tile, so the list view does not act on it as
        // well.
        return true;
    }

private:
    QListView *m_grid;
    std::function<void(int)> m_add;
};

// ↓ in the scan box goes into the grid, on its first tile, as ↓ in a search box goes into its results.
class DownIntoGrid : public QObject
{
public:
    DownIntoGrid(QLineEdit *box, QListView *grid)
        : QObject(box)
        , m_grid(grid)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Some platforms set KeypadModifier on the arrow keys, so it is masked out; with Shift,
        // Ctrl or Alt held the key stays with the box. A hidden or empty grid has no first tile to
        // go to.
        if (key->key() != Qt::Key_Down || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || !m_grid->isVisible() || m_grid->model()->rowCount() == 0)
            return false;
        const QModelIndex first = m_grid->model()->index(0, 0);
        // TileKeys adds whichever tile is current, so this is what makes ↓ then Enter add the
        // first item.
        m_grid->setCurrentIndex(first);
        m_grid->scrollTo(first);
        m_grid->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QListView *m_grid;
};

} // namespace

ItemPicker::ItemPicker(PosCubit &cubit, std::function<void(const QString &)> showError, QWidget *parent)
    : QWidget(parent)
    , m_cubit(&cubit)
{
    m_scan = new ScanField([this](const QString &code) { return scan(code); },
                           u"Search item name or scan/type item code"_s, nullptr, this);
    m_scan->setOnChanged([this](const QString &text) { m_cubit->searchChanged(text); });
    m_scan->setNotFoundMessage(&ItemPicker::notFoundMessage);
    // Copied before the next line moves showError away; scanWaiting needs it for codes told as not
    // found later.
    m_showError = showError;
    m_scan->setShowError(std::move(showError));

    m_none = new QLabel(u"No matching items"_s, this);
    m_none->setAlignment(Qt::AlignCenter);
    m_none->hide();

    m_model = new ItemGridModel(this);
    m_grid = new QListView(this);
    m_grid->setObjectName(u"PosItemGrid"_s);
    m_grid->setAccessibleName(u"Items"_s);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setSpacing(5); // 10 between tiles
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ItemTileDelegate(*m_model, m_grid));
    m_grid->installEventFilter(new TileKeys(m_grid, [this](int row) { addRow(row); }));
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) { addRow(index.row()); });
    m_scan->installEventFilter(new DownIntoGrid(m_scan, m_grid));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(m_scan);
    layout->addWidget(m_none, 1);
    layout->addWidget(m_grid, 1);
}

void ItemPicker::addRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        m_cubit->add(m_model->itemAt(row));
}

QString ItemPicker::notFoundMessage(const QString &code)
{
    return u"No item has the code \""_s + code
        + u"\", and more than one or none matches it. Type more, or tap the item."_s;
}

bool ItemPicker::scan(const QString &code)
{
    const PosState &state = m_cubit->state();
    std::optional<Item> found = itemByCode(state.items, code);
    // This comes before the single-tile rule below: one match in a part of the list may not be the
    // only one in the whole.
    if (!found && !state.itemsWhole) {
        m_waitingScans.append(code);
        return true;
    }
    if (!found) {
        // For a code that is no item's, the search must leave exactly one tile; with 0 or 2
        // nothing is added.
        const QList<qsizetype> visible = state.visibleIndexes();
        if (visible.size() == 1)
            found = state.items.at(visible.first());
    }
    if (!found)
        return false;
    m_cubit->add(*found);
    return true;
}

void ItemPicker::scanWaiting()
{
    // This runs later from the event loop, and a reload may have put a partial list up by then;
    // the codes then wait for a later render.
    if (!m_cubit->state().itemsWhole)
        return;
    // Emptied before the loop, so a render set off by an add finds nothing waiting and queues no
    // second pass.
    const QStringList codes = std::exchange(m_waitingScans, {});
    for (const QString &code : codes) {
        if (!scan(code) && m_showError)
            m_showError(notFoundMessage(code));
    }
}

void ItemPicker::render(const PosState &state)
{
    if (m_scan->text() != state.search && !m_scan->hasFocus())
        m_scan->setText(state.search);
    // The grid is filtered only when the list or the search changed, not on every bill edit.
    const bool sameList =
        state.items.constData() == m_shownItems.constData() && state.items.size() == m_shownItems.size();
    // The same buffer and size mean the same list, without comparing items. An empty list at the
    // first render would pass as already shown, hence m_shown.
    if (!sameList || state.search != m_shownSearch || !m_shown) {
        m_shown = true;
        // Sharing the list keeps its buffer alive, so a later list cannot turn up at the same
        // address and look unchanged.
        m_shownItems = state.items;
        m_shownSearch = state.search;
        m_model->show(state.items, state.visibleIndexes());
    }
    QHash<QString, int> quantities;
    for (const CartLine &line : state.cart)
        quantities.insert(line.item.id, line.quantity);
    m_model->setBillQuantities(std::move(quantities));
    const bool none = m_model->rowCount() == 0;
    m_none->setVisible(none);
    m_grid->setVisible(!none);
    // Added after this paint: an add changes the state being rendered.
    if (state.itemsWhole && !m_waitingScans.isEmpty())
        QMetaObject::invokeMethod(this, &ItemPicker::scanWaiting, Qt::QueuedConnection);
}

} // namespace orvane

#include "moc_item_picker.cpp"
