#include "core/keyboard/keyboard_shortcuts.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/ordered_focus.h"
#include "core/keyboard/row_navigation.h"
#include "core/keyboard/scroll_focus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace orvane {

namespace {

bool insidePopupRoute(const QWidget *focus)
{
    const auto *window = focus->window();
    const auto type = window->windowType();
    return qobject_cast<const QDialog *>(window) || type == Qt::Dialog || type == Qt::Popup
        || type == Qt::Sheet;
}

// A drop-down with no value yet opens its list with the first entry current but not highlighted, where a
// first Down would pass it over for the second: that Down highlights the first entry.
bool highlightFirstOfUnchosenList(QWidget *receiver, const QKeyEvent *key)
{
    if (key->key() != Qt::Key_Down || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *view = qobject_cast<QAbstractItemView *>(receiver);
    if (!view || !view->selectionModel() || view->selectionModel()->hasSelection())
        return false;
    QComboBox *combo = nullptr;
    for (QObject *o = view->parent(); o && !combo; o = o->parent())
        combo = qobject_cast<QComboBox *>(o);
    if (!combo || combo->view() != view || combo->currentIndex() >= 0)
        return false;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, combo->modelColumn(), view->rootIndex());
        if (index.flags() & Qt::ItemIsEnabled) {
            view->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

// A suggestion list or drop-down that has closed is sometimes made the active window after it hid (the window
// system's word on its showing comes late). Nothing then has the keyboard: what is typed next, and the keys
// held for a focus move, would go to a stale focus or nowhere. The window the list belongs to takes the
// activation back, as the desktop gives it after a list closes.
void giveBackActivation(QObject *watched)
{
    auto *list = qobject_cast<QWidget *>(watched);
    if (!list || !list->isWindow() || list->windowType() != Qt::Popup || list->isVisible())
        return;
    // A drop-down's list is a child of it; a suggestion list stands alone and hands its keys to its box.
    QWidget *anchor = list->parentWidget() ? list->parentWidget() : list->focusProxy();
    QWidget *owner = anchor ? anchor->window() : nullptr;
    if (!owner || owner == list || !owner->isVisible())
        return;
    QApplication::setActiveWindow(owner);
}

bool canTakeFocus(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// Ctrl+Tab and Ctrl+Page Down show the next tab of the tab widget the focus is in, Ctrl+Shift+Tab and
// Ctrl+Page Up the one before, whatever box has the focus: a drop-down would otherwise take Ctrl+Page Down as
// a new choice and swallow Ctrl+Tab. The focus goes to the first box of the tab shown (the headings when it
// holds none).
bool turnTab(const QKeyEvent *event, QWidget *focus)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    int step = 0;
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab)
        && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)))
        step = key == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1;
    else if ((key == Qt::Key_PageDown || key == Qt::Key_PageUp) && mods == Qt::ControlModifier)
        step = key == Qt::Key_PageDown ? 1 : -1;
    if (step == 0)
        return false;
    QTabWidget *tabs = nullptr;
    for (auto *w = focus; w && !tabs; w = w->isWindow() ? nullptr : w->parentWidget())
        tabs = qobject_cast<QTabWidget *>(w);
    if (!tabs)
        return false;
    if (event->isAutoRepeat())
        return true;
    const int count = tabs->count();
    int page = tabs->currentIndex();
    for (int pass = 1; pass < count; ++pass) {
        const int next = ((tabs->currentIndex() + step * pass) % count + count) % count;
        if (tabs->isTabEnabled(next) && tabs->isTabVisible(next)) {
            page = next;
            break;
        }
    }
    if (page == tabs->currentIndex())
        return true;
    const bool onHeadings = focus == tabs->tabBar();
    tabs->setCurrentIndex(page);
    QWidget *first = onHeadings ? nullptr : firstTabStopIn(tabs->currentWidget());
    (first ? first : static_cast<QWidget *>(tabs->tabBar()))->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace

KeyboardShortcuts::KeyboardShortcuts(QObject *parent)
    : QObject(parent)
{ }

KeyboardShortcuts::~KeyboardShortcuts()
{
    uninstall();
}

void KeyboardShortcuts::install()
{
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_typeAhead.install();
    m_busyFocus.install();
    m_focusKeeper.install();
    m_installed = true;
}

void KeyboardShortcuts::uninstall()
{
    if (!m_installed || !qApp)
        return;
    qApp->removeEventFilter(this);
    m_typeAhead.uninstall();
    m_busyFocus.uninstall();
    m_focusKeeper.uninstall();
    m_installed = false;
}

bool KeyboardShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::Polish) {
        keepScrollAreaOffTabChain(qobject_cast<QWidget *>(watched));
        return false;
    }
    if (type == QEvent::FocusIn) {
        revealFocused(qobject_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)->reason());
        return false;
    }
    if (type == QEvent::WindowActivate) {
        giveBackActivation(watched);
        return false;
    }
    if (type == QEvent::InputMethod) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            setComposing(w, !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty());
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver)
        return false;
    // A suggestion list or menu that is open keeps its keys.
    if (auto *popup = QApplication::activePopupWidget();
        popup && (popup == receiver || popup->isAncestorOf(receiver)))
        return type == QEvent::KeyPress
            && highlightFirstOfUnchosenList(receiver, static_cast<QKeyEvent *>(event));
    auto *focus = QApplication::focusWidget();
    // The same event passing on to the parents of the focused widget was seen already; at the window it
    // is one that nothing on its way wanted.
    if (focus && receiver != focus && receiver->isAncestorOf(focus)) {
        if (receiver->isWindow() && type == QEvent::KeyPress && event == m_keyEvent && focus == m_keyTarget)
            return pressFocusedButton(static_cast<QKeyEvent *>(event), focus);
        return false;
    }
    if (!focus || receiver != focus)
        focus = receiver;
    if (type == QEvent::KeyPress) {
        m_keyEvent = event;
        m_keyTarget = receiver;
    }
    try {
        return handleKey(static_cast<QKeyEvent *>(event), focus);
    } catch (...) {
        return false; // an action's failure is the screen's; never let it out of the event loop
    }
}

bool KeyboardShortcuts::pressFocusedButton(QKeyEvent *event, QWidget *focus)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(focus);
    if (!button || !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))
        || !button->isEnabled() || !button->isVisible())
        return false;
    // A dialog gives Enter to its default button or a focused auto-default one itself; any other focused
    // button (one kept from taking Enter as the default) is pressed here, not passed over for another.
    if (auto *push = qobject_cast<QPushButton *>(button);
        qobject_cast<QDialog *>(focus->window()) && push && (push->autoDefault() || push->isDefault()))
        return false;
    if (event->isAutoRepeat())
        return true;
    QMenu *menu = nullptr;
    if (auto *push = qobject_cast<QPushButton *>(button))
        menu = push->menu();
    else if (auto *tool = qobject_cast<QToolButton *>(button))
        menu = tool->menu();
    if (menu) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            push->showMenu();
        else
            static_cast<QToolButton *>(button)->showMenu();
    } else {
        button->click();
    }
    return true;
}

bool KeyboardShortcuts::handleKey(QKeyEvent *event, QWidget *focus)
{
    if (event->type() == QEvent::KeyPress && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab))
        OrderedFocus::applyIn(focus->window()); // Tab itself stays the toolkit's
    for (auto *w = focus; w; w = w->parentWidget()) {
        if (auto *rows = qobject_cast<RowNavigation *>(w);
            rows && rows->isVisible() && rows->handleKey(event, focus))
            return true;
    }
    if (m_enter && m_enter->handleEnterKey(event, focus))
        return true;
    // A command the user gave one of the tab keys to comes first.
    return handleShortcutKey(event, m_prefs, focus) || turnTab(event, focus);
}

bool KeyboardShortcuts::handleShortcutKey(QKeyEvent *event, const KeyboardPrefs &prefs, QWidget *focus)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto combo = KeyCombo::fromEvent(*event);
    if (!combo)
        return false;
    const auto commands = prefs.commandsFor(*combo);
    if (commands.isEmpty())
        return false;
    if (focus && editableTextBoxOf(focus) && isTextEditingKey(*combo))
        return false;
    for (auto *scope : activeKeyboardScopes(focus)) {
        const bool lent = isLentScope(scope, focus);
        for (const auto command : commands) {
            if (!scope->answers(command) || (lent && !reachesFromOutside(command)))
                continue;
            if (!event->isAutoRepeat()) {
                // Copied: the action may replace the scope's handlers.
                const auto action = scope->handlers().value(command);
                action();
            }
            return true;
        }
    }
    const auto action = fallback(commands, focus);
    if (!action)
        return false;
    if (!event->isAutoRepeat())
        action();
    return true;
}

std::function<void()> KeyboardShortcuts::fallback(const QList<AppCommand> &commands, QWidget *focus)
{
    auto *root = focus ? focusScopeOf(focus) : nullptr;
    if (!root)
        return {};
    if (commands.contains(AppCommand::find)) {
        auto *box = searchBox(root);
        if (box && box != focus && !box->isAncestorOf(focus)) {
            QPointer<QWidget> target(box);
            return [target] {
                if (target)
                    target->setFocus(Qt::ShortcutFocusReason);
            };
        }
    }
    // The first or last record asked for while the page's list is still loading: made once its rows are
    // there, as a user pressing it then would.
    for (const auto command : commands) {
        if ((command == AppCommand::firstRecord || command == AppCommand::lastRecord)
            && RowNavigation::waitsForRows(root)) {
            QPointer<QWidget> page(root);
            return [page, first = command == AppCommand::firstRecord] {
                if (page)
                    RowNavigation::holdJump(page, first);
            };
        }
    }
    const bool saves = commands.contains(AppCommand::save) || commands.contains(AppCommand::submit)
        || commands.contains(AppCommand::saveAndComplete);
    if (saves && insidePopupRoute(focus)) {
        if (auto *button = qobject_cast<QAbstractButton *>(mainButton(root))) {
            QPointer<QAbstractButton> target(button);
            return [target] {
                if (target)
                    target->click();
            };
        }
    }
    return {};
}

QWidget *KeyboardShortcuts::searchBox(QWidget *root)
{
    QList<QWidget *> boxes;
    const auto widgets = root->findChildren<QWidget *>();
    for (auto *w : widgets) {
        if (editableTextBoxOf(w) == w && textInputAction(w) == TextInputAction::search && canTakeFocus(w)
            && !isTextBoxReadOnly(w))
            boxes << w;
    }
    if (boxes.isEmpty())
        return nullptr;
    sortInReadingOrder(boxes, root);
    return boxes.first();
}

QWidget *KeyboardShortcuts::mainButton(QWidget *root)
{
    QList<QWidget *> buttons;
    const auto candidates = root->findChildren<QAbstractButton *>();
    for (auto *b : candidates) {
        if (b->isVisible() && b->isEnabled() && buttonStyle(b) == ButtonStyle::filled)
            buttons << b;
    }
    if (buttons.isEmpty())
        return nullptr;
    std::stable_sort(buttons.begin(), buttons.end(), [root](QWidget *a, QWidget *b) {
        return rectIn(a, root).bottom() < rectIn(b, root).bottom();
    });
    // The last line (bottoms within 4 pixels of its lowest), then its right-most button.
    const int lowest = rectIn(buttons.last(), root).bottom();
    QWidget *best = nullptr;
    for (auto *b : buttons) {
        if (lowest - rectIn(b, root).bottom() > 4)
            continue;
        if (!best || rectIn(b, root).right() >= rectIn(best, root).right())
            best = b;
    }
    return best;
}

} // namespace orvane

#include "moc_keyboard_shortcuts.cpp"
