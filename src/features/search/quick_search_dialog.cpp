/*
 * Runs quick search: text typed in the box goes to the cubit, and each state that comes back is
 * drawn by render() as a list of hits or a single message. Clicks, activation and Enter all end in
 * choose(), which stores the hit and accepts the dialog, so that its opener can read it. The list
 * rows and m_shown run in parallel, and choosing relies on that. An event filter on the box and
 * the list moves the keyboard between them.
 */
#include "features/search/quick_search_dialog.h"

#include "core/keyboard/app_command.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/pick_on_enter.h"
#include "features/search/search_hit_text.h"
#include "shared/app_icons.h"
#include "shared/design/app_text.h"
#include "shared/inline_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Any other kind, documents included, gets the receipt icon.
QString iconOf(const QString &kind)
{
    if (kind == u"party")
        return u"person"_s;
    if (kind == u"item")
        return u"inventory_2"_s;
    if (kind == u"payment")
        return u"attach_money"_s;
    if (kind == u"expense")
        return u"account_balance_wallet"_s;
    return u"receipt"_s;
}

} // namespace

QuickSearchDialog::QuickSearchDialog(std::shared_ptr<SearchCubit> cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
{
    setWindowTitle(u"Quick search"_s);
    setMaximumSize(maxWidth, maxHeight);
    // Escape closes quick search only, never a form of the page under it.
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyboardScope(u"Quick search"_s,
                                       {{AppCommand::cancel,
                                         [this] {
                                             reject();
                                         }}},
                                       content, this));
    auto *layout = new QVBoxLayout(content);

    auto *top = new QHBoxLayout;
    m_box = new QLineEdit(this);
    m_box->setPlaceholderText(u"Search parties, items, invoice numbers…"_s);
    m_box->setAccessibleName(u"Quick search"_s);
    m_box->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    // Lets eventFilter() see Down and Enter before the box does; the list gets the same filter for
    // Enter and Up.
    m_box->installEventFilter(this);
    m_spinner = new InlineSpinner(QColor(), this);
    m_spinner->hide();
    // Enter in the box opens the first hit: it stays with the box whatever Enter does in other fields.
    top->addWidget(new PickOnEnter(m_box, this));
    top->addWidget(m_spinner);
    layout->addLayout(top);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    AppText::setRole(divider, AppText::Role::hairline);
    layout->addWidget(divider);

    m_body = new QStackedWidget(this);
    m_message = new QLabel(m_body);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMinimumHeight(80);
    m_list = new QListWidget(m_body);
    m_list->setAccessibleName(u"Results"_s);
    m_list->setIconSize(QSize(20, 20));
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->installEventFilter(this);
    m_body->addWidget(m_message);
    m_body->addWidget(m_list);
    layout->addWidget(m_body);

    connect(m_box, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_cubit->queryChanged(text); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // Connected beside itemActivated because some platforms activate an item only on a double
    // click, while here one click is enough.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });

    m_cubit.bind(this, &QuickSearchDialog::render);
    // Draws the starting state, so the hint is there before anything is typed.
    render(m_cubit->state());
    m_box->setFocus();
}

// Empty while the list is showing, even if the hidden label still holds an older text.
QString QuickSearchDialog::message() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

void QuickSearchDialog::render(const SearchState &s)
{
    m_spinner->setVisible(s.loading);
    // Refilled only when the hits differ, so a change of the spinner or the query alone keeps the
    // current row.
    if (s.hits != m_shown) {
        m_shown = s.hits;
        m_list->clear();
        // The 80 pixels taken off leave room beside the text within the widest dialog. Title and
        // subtitle are cut separately because they are two lines of one item.
        const int width = maxWidth - 80;
        for (const SearchHit &hit : s.hits) {
            const QFontMetrics metrics(m_list->font());
            const QString title = metrics.elidedText(searchHitTitle(hit), Qt::ElideRight, width);
            const QString subtitle = metrics.elidedText(searchHitSubtitle(hit), Qt::ElideRight, width);
            auto *item =
                new QListWidgetItem(AppIcons::named(iconOf(hit.kind)), title + u'\n' + subtitle, m_list);
            // Screen readers get the full title and subtitle, not the cut ones.
            item->setData(Qt::AccessibleTextRole,
                          QString(searchHitTitle(hit) + u", "_s + searchHitSubtitle(hit)));
        }
    }
    const bool longEnough = s.query.size() >= 2;
    // An error wins over hits that are still held. A long enough query shows the list while
    // loading even if it is empty, so that "Nothing found" does not appear before the answer has
    // come.
    if (s.error) {
        m_message->setText(*s.error);
        AppText::setRole(m_message, AppText::Role::destructive);
        m_body->setCurrentWidget(m_message);
    } else if (longEnough && (!s.hits.isEmpty() || s.loading)) {
        m_body->setCurrentWidget(m_list);
    } else {
        // The label is shared with the error case, so the role has to be set back here. "a" gives
        // the hint to type more; "ab" with no hits and no load running gives "Nothing found".
        AppText::setRole(m_message, AppText::Role::muted);
        m_message->setText(longEnough ? u"Nothing found for \u201C"_s + s.query + u"\u201D."_s
                                      : u"Type at least 2 letters or digits."_s);
        m_body->setCurrentWidget(m_message);
    }
}

void QuickSearchDialog::choose(int row)
{
    // Also catches -1, which currentRow() returns when no row is current.
    if (row < 0 || row >= m_shown.size())
        return;
    // Stored before accept(), because closing is what leads the opener to read it.
    m_chosen = m_shown.at(row);
    accept();
}

bool QuickSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Hits can still be held while a message covers the list; keys must not pick a row that is not
    // visible.
    const bool hasHits = !m_shown.isEmpty() && m_body->currentWidget() == m_list;
    if (watched == m_box) {
        if (key->key() == Qt::Key_Down && hasHits) {
            m_list->setCurrentRow(0);
            m_list->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (hasHits)
                choose(0);
            return true; // never the dialog's default action
        }
    } else if (watched == m_list) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Handled here and swallowed, so that the list does not activate the same row as well.
            choose(m_list->currentRow());
            return true;
        }
        // Up on the first row, or with no current row, goes back to the box; further down it moves
        // through the list as usual.
        if (key->key() == Qt::Key_Up && m_list->currentRow() <= 0) {
            m_box->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Size and place are worked out at each showing, from the window's geometry at that time.
void QuickSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // At the top centre of the window it opens over.
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect frame = host->geometry();
        // Leaves 32 pixels of the window free but never goes below 320: a window 300 wide gives
        // 320, and one 400 wide gives 368 if maxWidth allows.
        const int width = std::min(maxWidth, std::max(320, frame.width() - 32));
        // As tall as the window (and its screen) leave room for below the top, up to the most it may be,
        // so that a screenful of hits shows rather than two.
        int bottom = frame.bottom();
        if (const QScreen *screen = host->screen())
            bottom = std::min(bottom, screen->availableGeometry().bottom());
        // The top lies 48 below the window's top and 16 stay free underneath. With the window at y
        // 100 and a bottom of 899, the room is 899 - 148 - 16 = 735.
        const int room = bottom - (frame.y() + 48) - 16;
        // std::clamp needs its lower bound not to exceed the upper one, so the minimum size hint
        // must stay within maxHeight.
        resize(width, std::clamp(room, minimumSizeHint().height(), maxHeight));
        move(frame.x() + (frame.width() - width) / 2, frame.y() + 48);
    }
    m_box->setFocus();
}

} // namespace orvane

#include "moc_quick_search_dialog.cpp"
