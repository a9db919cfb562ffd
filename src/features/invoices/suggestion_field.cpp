/*
 * Builds a text box whose completer popup lists rows from a caller's filter instead of the
 * completer's own matching. Typing, the Down key and the arrow end in showSuggestions(), which
 * refills the RowsModel and then opens or hides the popup. A pick by the completer or by Enter in
 * the box ends in picked(), which writes the title and reports the source row. The model is shared
 * by both paths, so a row number means something only until the next refill. m_justPicked ties the
 * paths together: it stops the Enter that picked from being handled again by the box.
 */
#include "features/invoices/suggestion_field.h"

#include "core/keyboard/pick_on_enter.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Roles above Qt::UserRole stay clear of Qt's own. RowsModel::data() answers them and RowDelegate
// asks for them, so the two must change together.
constexpr int SubtitleRole = Qt::UserRole + 1;
constexpr int EndRole = Qt::UserRole + 2;
constexpr int EndColorRole = Qt::UserRole + 3;

class RowsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SuggestionRow> rows)
    {
        // The reset makes attached views drop their current index and selection, so a highlight
        // has to be set again after each refill.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<SuggestionRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list has rows only under the invalid root index; a count for a valid parent would
        // make each row look like a parent itself.
        return parent.isValid() ? 0 : m_rows.size();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const SuggestionRow &row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return row.title;
        case Qt::AccessibleTextRole:
            // A screen reader gets the figure with the title: title "Rice" and end "40" give
            // "Rice, 40". The subtitle is not part of it.
            return row.end.isEmpty() ? row.title : row.title + u", "_s + row.end;
        case SubtitleRole:
            return row.subtitle;
        case EndRole:
            return row.end;
        case EndColorRole:
            return row.endColor;
        default:
            return {};
        }
    }

private:
    QList<SuggestionRow> m_rows;
};

// Title, the grey line under it and the figure at the right.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int line = option.fontMetrics.height();
        const bool two = !index.data(SubtitleRole).toString().isEmpty();
        // The 10 pixels are the 5 above and 5 below that paint() trims from the row. With a 16
        // pixel line a row is 42 high with a subtitle and 26 without.
        return {option.rect.width(), (two ? 2 * line : line) + 10};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? AppColors::primarySoft() : option.palette.base().color());
        const QRect area = option.rect.adjusted(8, 5, -8, -5);
        const int line = option.fontMetrics.height();
        const QString end = index.data(EndRole).toString();
        // The figure reserves its own width plus a 12 pixel gap, and the title is elided to what
        // is left. In a 300 pixel row the area is 284 wide; a 40 pixel figure takes 52 and the
        // title gets 232.
        const int endWidth = end.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(end) + 12;
        QRect titleRect(area.left(), area.top(), area.width() - endWidth, line);
        painter->setPen(AppColors::ink());
        painter->drawText(
            titleRect, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));
        const QString subtitle = index.data(SubtitleRole).toString();
        if (!subtitle.isEmpty()) {
            painter->setPen(AppColors::muted());
            painter->drawText(QRect(area.left(), area.top() + line, titleRect.width(), line),
                              Qt::AlignLeft | Qt::AlignVCenter, subtitle);
        }
        if (!end.isEmpty()) {
            const QColor color = index.data(EndColorRole).value<QColor>();
            // A default-constructed QColor is invalid, so a row that sets no endColor falls back
            // to the body colour.
            painter->setPen(color.isValid() ? color : AppColors::body());
            painter->drawText(QRect(area.right() - endWidth, area.top(), endWidth, line),
                              Qt::AlignRight | Qt::AlignVCenter, end);
        }
        painter->restore();
    }
};

} // namespace

SuggestionField::SuggestionField(const QString &label, const QString &hint, int popupWidth, Filter filter,
                                 QWidget *parent)
    : QWidget(parent)
    , m_filter(std::move(filter))
    , m_popupWidth(popupWidth)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_label = new QLabel(label, column);
    m_label->setVisible(!label.isEmpty());
    layout->addWidget(m_label);
    m_edit = new QLineEdit(column);
    m_edit->setPlaceholderText(hint);
    // A field without a label is announced by its placeholder, since the hidden label gives a
    // screen reader nothing to read.
    m_edit->setAccessibleName(label.isEmpty() ? hint : label);
    m_label->setBuddy(m_edit);
    layout->addWidget(m_edit);
    m_pick = new PickOnEnter(column, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pick);
    setFocusProxy(m_edit);
    // Tab counts the field as one stop: a tab order set on the field moves its box with it.
    setFocusPolicy(m_edit->focusPolicy());

    auto *model = new RowsModel(this);
    m_completer = new QCompleter(model, this);
    // The rows arrive already filtered by m_filter. The completer's own prefix matching would drop
    // entries that the filter matched in some other way.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(8);
    // Attached with setWidget() and not QLineEdit::setCompleter(), so the line edit does not write
    // the completion itself; picked() does that.
    m_completer->setWidget(m_edit);
    // A view does not own its delegate, so the popup is made its parent to have it deleted.
    m_completer->popup()->setItemDelegate(new RowDelegate(m_completer->popup()));
    // The list never takes the window's activation: the form stays the active window while it is open.
    m_completer->popup()->setAttribute(Qt::WA_ShowWithoutActivating);
    m_completer->popup()->setAccessibleName(m_edit->accessibleName() + u" suggestions"_s);
    m_pick->watchCompleter(m_completer);
    m_completer->popup()->installEventFilter(this); // after the completer's own filter, so it runs first
    // The index comes from the completion model. In unfiltered mode its rows match those of
    // RowsModel one for one, so the row number can be used directly; an invalid index gives -1,
    // which picked() ignores.
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { picked(index.row()); });

    m_edit->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText(), so a pick or a stored value
    // neither reports typing nor reopens the list. The callback runs before the filter, which
    // therefore sees whatever the callback changed.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_onTyped)
            m_onTyped(text);
        showSuggestions();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // The popup's Enter picks and reaches the box too; that one was handled by the pick.
        if (std::exchange(m_justPicked, false))
            return;
        QAbstractItemView *popup = m_completer->popup();
        // Read before hide(), because the highlight counts only while the list is visible. With
        // the list closed the index is invalid and the callback given to submit() picks nothing.
        const QModelIndex highlighted = popup->isVisible() ? popup->currentIndex() : QModelIndex();
        popup->hide();
        PickOnEnter::submit(m_edit, [this, highlighted] {
            if (highlighted.isValid())
                picked(highlighted.row());
        });
    });
}

// Watches both the box and its popup. Focus lost to a popup leaves the cursor where it is, so
// opening the list does not disturb typing in the middle of the text.
bool SuggestionField::eventFilter(QObject *watched, QEvent *event)
{
    // Keys typed fast after a pick can still be addressed to the closed list (the window system sent them to
    // its window). Once the focus has moved on they belong where it is now, not back in this box.
    if (watched == m_completer->popup()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && !m_completer->popup()->isVisible()) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus != m_edit && focus != m_completer->popup()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A fresh event is sent because the original is still being delivered to the popup.
            // sendEvent() works synchronously and takes no ownership, so a stack object will do;
            // returning true then keeps the key from the closed list.
            QKeyEvent moved(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                            ushort(key->count()));
            QApplication::sendEvent(focus, &moved);
            return true;
        }
    }
    // Left, the box shows the start of what it holds (a picked name longer than the box showed its end).
    if (watched == m_edit && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        m_edit->setCursorPosition(0);
    // Down on a closed list opens it (every entry for an empty box).
    if (watched == m_edit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && !popupVisible()) {
        showSuggestions();
        // The key is consumed only if a list really opened. When the filter offers nothing, Down
        // goes on to the line edit.
        return popupVisible();
    }
    return QWidget::eventFilter(watched, event);
}

void SuggestionField::addDropDownArrow()
{
    QAction *arrow = m_edit->addAction(AppIcons::named(u"expand_more"_s), QLineEdit::TrailingPosition);
    arrow->setToolTip(u"Show the list"_s);
    connect(arrow, &QAction::triggered, this, [this] {
        // Focus comes first, since showSuggestions() hides the list when the box does not have it.
        m_edit->setFocus(Qt::OtherFocusReason);
        showSuggestions();
    });
}

void SuggestionField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    m_edit->setAccessibleName(label.isEmpty() ? m_edit->placeholderText() : label);
}

QString SuggestionField::text() const
{
    return m_edit->text();
}

void SuggestionField::setText(const QString &text)
{
    // QLineEdit::setText() moves the cursor to the end, so writing back the same text would
    // disturb someone who is typing.
    if (m_edit->text() == text)
        return;
    m_edit->setText(text);
    if (!m_edit->hasFocus())
        m_edit->setCursorPosition(0); // a stored name longer than the box shows its start
}

QList<SuggestionRow> SuggestionField::offered() const
{
    // The cast relies on the constructor giving the completer a RowsModel; a different model there
    // would break this and the other casts.
    return static_cast<RowsModel *>(m_completer->model())->rows();
}

bool SuggestionField::popupVisible() const
{
    return m_completer->popup()->isVisible();
}

void SuggestionField::showSuggestions()
{
    auto *model = static_cast<RowsModel *>(m_completer->model());
    // The rows are replaced even when the popup stays closed, so offered() reflects this
    // filtering. A missing filter counts as one that offers nothing.
    model->setRows(m_filter ? m_filter(m_edit->text()) : QList<SuggestionRow> {});
    if (model->rowCount() == 0 || !m_edit->hasFocus()) {
        m_completer->popup()->hide();
        return;
    }
    const int width = m_popupWidth;
    // The rectangle is in the box's coordinates: its height puts the list below the box, and its
    // width sets the popup's, which may be wider than the box.
    m_completer->complete(QRect(0, 0, width, m_edit->height()));
    m_completer->popup()->setCurrentIndex(model->index(0, 0));
}

// Reports the row's source, not its place in the popup: picking popup row 0 whose source is 7
// calls m_onPicked with 7.
void SuggestionField::picked(int row)
{
    auto *model = static_cast<RowsModel *>(m_completer->model());
    if (row < 0 || row >= model->rows().size())
        return;
    // A copy, because m_onPicked may cause a refill, which would leave a reference pointing into
    // the replaced rows.
    const SuggestionRow chosen = model->rows().at(row);
    m_justPicked = true;
    m_edit->setText(chosen.title);
    if (m_onPicked)
        m_onPicked(chosen.source);
    // Enter on the popup reaches the box; a click does not, so the flag must not outlive this turn.
    QMetaObject::invokeMethod(
        this, [this] { m_justPicked = false; }, Qt::QueuedConnection);
}

} // namespace orvane

#include "moc_suggestion_field.cpp"
