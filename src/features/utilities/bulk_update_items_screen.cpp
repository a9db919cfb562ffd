/*
 * Shows the bulk update page: a search box, Discard and Save buttons and a grid whose cells open
 * as text boxes or a drop-down. A keystroke goes from the editor through the delegate's commit to
 * the model's setData(), on to the cubit's edit(), and comes back as a new state through render()
 * and the model's show(). Because figures are stored while they are typed, the editor remembers
 * its starting value and Escape writes that back. The delegate and the table work as a pair: the
 * delegate catches Enter in an open box, and the table decides where the cursor goes next. The
 * page content is built once, when the first load has succeeded.
 */
#include "features/utilities/bulk_update_items_screen.h"

#include "core/keyboard/enter_key_behavior.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/utilities/bulk_items_model.h"
#include "features/utilities/utility_page_parts.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/form_keys.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/state_switcher.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Names of the dynamic properties in which an editor carries its cell and that cell's first value,
// from setEditorData() to closeEditor().
constexpr const char *kStartIndex = "bulkStartIndex";
constexpr const char *kStartValue = "bulkStartValue";

class BulkItemsTable;

// Figures are typed into a right-aligned box; the tax rate is picked from the slabs.
class BulkCellDelegate : public QStyledItemDelegate
{
public:
    explicit BulkCellDelegate(BulkItemsTable *table);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        QWidget *editor = nullptr;
        // The entry "None" carries an invalid QVariant, which the model's callback turns into no
        // rate. activated fires when the user picks an entry and not on setCurrentIndex(), so
        // filling the box in setEditorData() makes no edit.
        if (index.column() == BulkItemsModel::gstRate) {
            auto *box = new QComboBox(parent);
            box->setAccessibleName(u"Tax Rate"_s);
            box->addItem(u"None"_s, QVariant());
            for (double rate : BulkItemsModel::slabs())
                box->addItem(BulkItemsModel::rateText(rate), rate);
            connect(box, &QComboBox::activated, this, [this, box] { commit(box); });
            editor = box;
        } else {
            auto *edit = new QLineEdit(parent);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
            acceptOnlyNumbers(edit);
            tellNumberSlips(edit, edit->accessibleName());
            // Every keystroke is an edit, so the count and Ctrl+S know of a figure still being typed.
            connect(edit, &QLineEdit::textEdited, this, [this, edit] { commit(edit); });
            editor = edit;
        }
        // Enter in a cell is the grid's (see eventFilter), not the form's next-field move.
        EnterKeyBehavior::set(editor, EnterKeyAction::ignore);
        return editor;
    }

    // A figure the save would refuse keeps the error border its box had, with its words as the cell's tip.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const auto *model = qobject_cast<const BulkItemsModel *>(index.model());
        if (!model || !model->slipAt(index))
            return;
        painter->save();
        painter->setPen(QPen(AppColors::error(), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }

    // Runs when the box opens and again whenever the model reports the cell changed, which happens
    // after each keystroke. The properties are therefore written on the first run alone; a later
    // run would overwrite the value Escape has to restore.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // What the cell held when its box opened: Escape puts it back, since every keystroke is an edit.
        if (!editor->property(kStartIndex).isValid()) {
            editor->setProperty(kStartIndex, QVariant::fromValue(QPersistentModelIndex(index)));
            editor->setProperty(kStartValue,
                                qobject_cast<QComboBox *>(editor) ? index.data(Qt::UserRole)
                                                                  : index.data(Qt::EditRole));
        }
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const QVariant rate = index.data(Qt::UserRole);
            // A rate outside the slabs is not found: 7 gives -1, and the box shows entry 0,
            // "None", as the cell does.
            const int at = rate.isValid() ? box->findData(rate.toDouble()) : 0;
            box->setCurrentIndex(at < 0 ? 0 : at);
            return;
        }
        // The model answers each keystroke with the text just typed: setting it again would move the cursor.
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (edit->text() != text)
            edit->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // "None" chosen on an item whose rate is not a slab keeps that rate.
            const QVariant chosen = box->currentData();
            // With a rate of 7 the cell reads "None", so picking "None" returns here and 7 stays.
            // With a rate of 18 the text is "GST@18%", so the same choice goes through and clears
            // the rate.
            if (!chosen.isValid()
                && BulkItemsModel::rateText(index.data(Qt::UserRole).isValid()
                                                ? std::optional<double>(index.data(Qt::UserRole).toDouble())
                                                : std::nullopt)
                    == u"None"_s)
                return;
            model->setData(index, chosen, Qt::EditRole);
            return;
        }
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }

protected:
    // Defined below BulkItemsTable, since it calls finishWithEnter() and needs the whole class.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Makes the view call setModelData() while the box stays open. The cast is needed because
    // createEditor() is const and the signal is not.
    void commit(QWidget *editor) const { Q_EMIT const_cast<BulkCellDelegate *>(this)->commitData(editor); }

    BulkItemsTable *m_table;
};

// The arrows move between the cells; a typed character, F2 or Enter opens the cell's box, and in it Enter
// keeps the figure and Escape takes it back. Tab and Shift+Tab go on to the page's other controls, from a
// cell or from its open box.
class BulkItemsTable : public QTableView
{
public:
    explicit BulkItemsTable(QWidget *parent)
        : QTableView(parent)
    {
        setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
        // With this on, Tab would walk from cell to cell and the keyboard could not leave the grid
        // by it.
        setTabKeyNavigation(false);
    }

    // Enter in an open box: the figure is kept and, as Enter moves on in the page's fields, the cursor goes
    // to the next editable cell (rows read left to right) without opening it.
    void finishWithEnter(QWidget *editor)
    {
        // Taken before the box closes, so that the search for the next cell starts from the one
        // just edited.
        const QModelIndex at = currentIndex();
        // The commit has to come first: closing with NoHint does not store the figure.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        // When the parent widget is set to ignore Enter, the cursor stays on the edited cell.
        if (EnterKeyBehavior::of(parentWidget()) == EnterKeyAction::ignore)
            return;
        // After the last editable cell there is no next one, and the cursor stays where it is.
        if (const QModelIndex next = nextEditable(at); next.isValid())
            setCurrentIndex(next);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Both Enter keys count, and the keypad modifier is masked out so that the keypad's Enter
        // is not taken for a key combination. Enter with Ctrl, Shift or Alt goes to the base
        // class, as does Enter on a cell that cannot be edited.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && state() != EditingState && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && (model()->flags(currentIndex()) & Qt::ItemIsEditable)) {
            // A held Enter is swallowed. Otherwise one long press would keep a figure, move on and
            // open the next box straight away.
            if (!event->isAutoRepeat())
                edit(currentIndex());
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Escape arrives as RevertModelCache. The start value goes to the model directly and not
        // through setModelData(), whose rule for "None" could refuse it. The index is persistent,
        // so it turns invalid if a model reset has removed the cell, and nothing is written then.
        if (hint == QAbstractItemDelegate::RevertModelCache && editor) {
            const auto start = editor->property(kStartIndex).value<QPersistentModelIndex>();
            if (start.isValid())
                model()->setData(start, editor->property(kStartValue), Qt::EditRole);
        }
        // Tab and Shift+Tab in an open box arrive as these two hints, for which the base class
        // would open a neighbouring cell. It gets NoHint instead, and the focus moves on to the
        // next or previous control once the box is closed.
        const bool leave =
            hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
        QTableView::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
        if (leave)
            QWidget::focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
    }

private:
    QModelIndex nextEditable(const QModelIndex &from) const
    {
        const QAbstractItemModel *m = model();
        if (!m || !from.isValid())
            return {};
        const int columns = m->columnCount();
        // Cells are numbered row by row. With 5 columns, Min Stock in row 2 is 2 * 5 + 4 = 14, so
        // the search starts at 15, which is row 3, column 0. That is the name, which is not
        // editable, so 16, the sale price of row 3, is returned.
        for (int at = from.row() * columns + from.column() + 1; at < m->rowCount() * columns; ++at) {
            const QModelIndex index = m->index(at / columns, at % columns);
            if (m->flags(index) & Qt::ItemIsEditable)
                return index;
        }
        return {};
    }
};

BulkCellDelegate::BulkCellDelegate(BulkItemsTable *table)
    : QStyledItemDelegate(table)
    , m_table(table)
{ }

// The view installs the delegate as event filter on each editor. Returning true keeps Enter from
// the base class, which would commit and close without moving the cursor on.
bool BulkCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Enter in an open box (a drop-down's open list keeps its own Enter, to pick the entry).
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A repeated Enter is dropped but still counts as handled, so holding the key finishes
            // one box.
            if (!key->isAutoRepeat())
                m_table->finishWithEnter(editor);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace

// The cubit is bound before load() starts, so what load() emits reaches render(); the direct call
// draws the state as it stands until then. The returned task can be dropped because a QCoro task
// starts at once and runs on without its handle.
BulkUpdateItemsScreen::BulkUpdateItemsScreen(std::shared_ptr<BulkUpdateCubit> cubit, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_switcher(new StateSwitcher(this))
{
    auto *scope = new KeyboardScope(u"Bulk Update Items"_s,
                                    {{AppCommand::save,
                                      [this] {
                                          // m_save is null until makeContent() has run, so the
                                          // shortcut does nothing before the first successful
                                          // load. Going through the button gives it the same
                                          // enabled rule as a click.
                                          if (m_save && m_save->isEnabled())
                                              m_save->click();
                                      }}},
                                    m_switcher, this);
    // Offered while there are changes to save.
    scope->setAvailableWhen({AppCommand::save}, [this] { return m_save && m_save->isEnabled(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    m_cubit.bind(this, &BulkUpdateItemsScreen::render);
    render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

BulkUpdateItemsScreen::~BulkUpdateItemsScreen() = default;

// Called by render() when there is no content yet. The callbacks hold the cubit weakly, so the
// widgets do not keep it alive, and each does nothing once it is gone.
QWidget *BulkUpdateItemsScreen::makeContent()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 20);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(u"Bulk Update Items"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    bar->addWidget(title, 1);
    std::weak_ptr<BulkUpdateCubit> weak = m_cubit.shared();
    m_search = new QLineEdit(page);
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(u"Search items"_s);
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(u"Search items"_s);
    m_search->addAction(AppIcons::named(u"search"_s), QLineEdit::LeadingPosition);
    m_search->setFixedWidth(240);
    // textChanged also fires when code sets or clears the text, which keeps the cubit's search in
    // step with the box.
    connect(m_search, &QLineEdit::textChanged, this, [weak](const QString &text) {
        if (auto c = weak.lock())
            c->searchChanged(text);
    });
    bar->addWidget(m_search);
    m_discard = new QPushButton(u"Discard"_s, page);
    m_discard->setObjectName(u"discard"_s);
    m_discard->setAccessibleName(u"Discard changes"_s);
    AppButtons::apply(m_discard, AppButtons::Style::text);
    connect(m_discard, &QPushButton::clicked, this, [weak] {
        if (auto c = weak.lock())
            c->discard();
    });
    bar->addWidget(m_discard);
    m_save = new QPushButton(page);
    m_save->setObjectName(u"save"_s);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    connect(m_save, &QPushButton::clicked, this, [weak] {
        if (auto c = weak.lock()) {
            auto task = c->save();
            Q_UNUSED(task);
        }
    });
    bar->addWidget(m_save);
    column->addLayout(bar);

    m_empty = new EmptyState(AppIcons::named(u"inventory_2"_s), u"No items to update"_s);
    column->addWidget(m_empty);
    m_model = new BulkItemsModel(
        [weak](const Item &item, int field, const QVariant &value) {
            auto c = weak.lock();
            if (!c)
                return;
            const QString text = value.toString();
            // The change is passed as a function, so the cubit applies it to the edit it holds at
            // that moment, and the item's other figures stay as they are.
            c->edit(item, [field, value, text](ItemEdit e) {
                switch (field) {
                case BulkItemsModel::salePrice:
                    e.salePrice = text;
                    break;
                case BulkItemsModel::purchasePrice:
                    e.purchasePrice = text;
                    break;
                case BulkItemsModel::gstRate:
                    e.gstRate = value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
                    break;
                case BulkItemsModel::minStock:
                    e.minStock = text;
                    break;
                default:
                    break;
                }
                return e;
            });
        },
        this);
    auto *table = new BulkItemsTable(page);
    m_table = table;
    m_table->setObjectName(u"bulkItems"_s);
    m_table->setAccessibleName(u"Items"_s);
    m_table->setModel(m_model);
    // The view does not take ownership of a delegate; this one is freed with the table because its
    // constructor makes the table its parent.
    m_table->setItemDelegate(new BulkCellDelegate(table));
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(56);
    m_table->horizontalHeader()->setSectionResizeMode(BulkItemsModel::name, QHeaderView::Stretch);
    for (int c = BulkItemsModel::salePrice; c < BulkItemsModel::columnCount_; ++c)
        m_table->setColumnWidth(c, 140);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(m_table, 1);
    FormKeys::focusFirstFieldOnShow(page);
    return page;
}

void BulkUpdateItemsScreen::render(const BulkUpdateState &s)
{
    // A message belongs to the change of status and not to each state that carries it: without
    // this comparison every later render with the same status would show it again. The last values
    // are stored before the early return below, so they stay right even when the grid is not
    // drawn.
    const bool loadChanged = s.loadStatus != m_lastLoad;
    const bool statusChanged = s.status != m_lastStatus;
    m_lastLoad = s.loadStatus;
    m_lastStatus = s.status;
    if (statusChanged && s.status == SubmitStatus::failure)
        showError(this, s.error.value_or(QString()));
    else if (statusChanged && s.status == SubmitStatus::success)
        showSuccess(this, QString::number(s.updated.value_or(0)) + u" items updated"_s);
    if (!showLoadPhase(*m_switcher, s.loadStatus, loadChanged, s.error.value_or(u"Could not load"_s),
                       retryWith(m_cubit.shared(), &BulkUpdateCubit::load)))
        return;
    if (!m_content)
        m_content = makeContent();
    m_switcher->showKept(u"content"_s, m_content);
    // A reload closes the cell being edited; the keyboard stays in the grid, on the same cell.
    QWidget *focus = QApplication::focusWidget();
    // Focus and cell are read before show(), because a reset closes the box and clears the current
    // index. An in-place update changes neither, and then the block below leaves the open box
    // alone.
    const bool inGrid = focus && (focus == m_table || m_table->isAncestorOf(focus));
    const QModelIndex was = m_table->currentIndex();
    m_model->show(s);
    QWidget *after = QApplication::focusWidget();
    const bool stayed = after && (after == m_table || m_table->isAncestorOf(after));
    if (inGrid && (!stayed || !m_table->currentIndex().isValid()) && m_model->rowCount() > 0) {
        // The list may have become shorter: from row 7 with 5 rows left the cursor lands on row 4.
        // If there was no current cell, -1 becomes 0 for both row and column. The rowCount() test
        // above keeps the upper bound from falling below 0.
        const int row = std::clamp(was.row(), 0, m_model->rowCount() - 1);
        m_table->setCurrentIndex(m_model->index(row, std::max(was.column(), 0)));
        m_table->setFocus(Qt::OtherFocusReason);
    }
    // Depends on the loaded items and not on the search, so a search without matches shows a grid
    // with no rows.
    m_empty->setVisible(s.items.isEmpty());
    m_table->setVisible(!s.items.isEmpty());
    // Counts items, not figures: a new price and a new minimum on one item read "Save 1 change".
    const qsizetype changes = s.changed().size();
    const bool busy = s.status == SubmitStatus::submitting;
    m_discard->setVisible(changes > 0);
    m_discard->setEnabled(!busy);
    m_save->setText(changes == 0 ? u"No changes"_s
                                 : u"Save "_s + QString::number(changes)
                            + (changes == 1 ? u" change"_s : u" changes"_s));
    m_save->setAccessibleName(m_save->text());
    // Off during the reload as well, when save() would return without doing anything.
    m_save->setEnabled(changes > 0 && !busy && !s.reloading);
}

} // namespace orvane

#include "moc_bulk_update_items_screen.cpp"
