/*
 * Shows a sheet of the shortcuts that work where the user is, the fixed navigation keys and the
 * commands available elsewhere. OverlayContent::of() sorts the commands into these groups from the
 * active scopes, and the dialog's constructor turns them into rows. showShortcutOverlay() is the
 * way in: it allows one sheet at a time through a shared flag, which is cleared when the dialog
 * finishes or is destroyed.
 */
#include "features/keyboard_guide/shortcut_overlay.h"

#include "core/keyboard/key_chip.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/keyboard_guide/navigation_keys.h"
#include "shared/design/app_colors.h"
#include "shared/open_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include <memory>

namespace orvane {

namespace {

// Read and set on the UI loop only: a second request while the dialog is up is dropped.
bool overlayOpen = false;

// The arrow keys, Page Up/Down, Home and End scroll the list wherever the focus is among the sheet's
// buttons (which would otherwise take the arrows to move between themselves).
class ScrollKeys : public QObject
{
public:
    ScrollKeys(QScrollArea *area, QObject *parent)
        : QObject(parent)
        , m_area(area)
    { }

protected:
    // The watched object is ignored, because the same filter is installed on the dialog and its
    // child widgets.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys can carry the keypad modifier without the user holding anything, so it is
        // masked out. With Shift, Ctrl or another modifier the key is left alone.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QAbstractSlider::SliderAction action;
        switch (key->key()) {
        case Qt::Key_Down:
            action = QAbstractSlider::SliderSingleStepAdd;
            break;
        case Qt::Key_Up:
            action = QAbstractSlider::SliderSingleStepSub;
            break;
        case Qt::Key_PageDown:
            action = QAbstractSlider::SliderPageStepAdd;
            break;
        case Qt::Key_PageUp:
            action = QAbstractSlider::SliderPageStepSub;
            break;
        case Qt::Key_Home:
            action = QAbstractSlider::SliderToMinimum;
            break;
        case Qt::Key_End:
            action = QAbstractSlider::SliderToMaximum;
            break;
        default:
            return false;
        }
        // The bar applies its own step sizes and limits. Returning true keeps the focused button
        // from acting on the same key.
        m_area->verticalScrollBar()->triggerAction(action);
        return true;
    }

private:
    QScrollArea *m_area;
};

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("overlayCaption"));
    QFont font = label->font();
    font.setPixelSize(11);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColors::muted());
    label->setPalette(palette);
    return label;
}

QLabel *offText()
{
    auto *label = new QLabel(QStringLiteral("Off"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColors::faint());
    label->setPalette(palette);
    return label;
}

// Shows only the first of a command's keys. "Off" can appear only in the section for this screen,
// since commands without keys are left out of the other one.
QWidget *firstKeyOf(AppCommand command, const KeyboardPrefs &prefs)
{
    const auto keys = prefs.keysOf(command);
    if (keys.isEmpty())
        return offText();
    return KeyChip::combo(keys.first(), true);
}

} // namespace

QString OverlayContent::hereCaption() const
{
    if (where.isEmpty())
        return QStringLiteral("ON THIS SCREEN");
    return QStringLiteral("ON THIS SCREEN · ") + where.toUpper();
}

// Sorts the commands into those that work at the current focus and the rest. Scopes are read in
// the order given, which sets the order of the rows.
OverlayContent OverlayContent::of(const QList<KeyboardScope *> &scopes, const KeyboardPrefs &prefs,
                                  const QWidget *focus)
{
    OverlayContent out;
    for (const auto *scope : scopes) {
        const bool lent = isLentScope(scope, focus);
        for (const auto command : scope->commands()) {
            // A lent scope contributes only the commands that reach it from outside.
            if (lent && !reachesFromOutside(command))
                continue;
            // A command offered by several scopes is listed once, at its first place. The help
            // command is skipped, as this sheet is what is already open.
            if (command != AppCommand::shortcutHelp && !out.here.contains(command))
                out.here << command;
        }
    }
    QStringList names;
    // Walks the scopes backwards to build the path. Names List, Invoice, Sales, App in that order
    // give "Sales › Invoice", since the two generic names are dropped.
    for (auto it = scopes.crbegin(); it != scopes.crend(); ++it) {
        const QString &name = (*it)->name();
        if (name != QLatin1String("App") && name != QLatin1String("List"))
            names << name;
    }
    out.where = names.join(QString::fromUtf8(" › "));
    // One scope without other screens is enough to leave the second group empty. With no scopes at
    // all the test is true.
    const bool others = std::all_of(scopes.cbegin(), scopes.cend(),
                                    [](const KeyboardScope *scope) { return scope->hasOtherScreens(); });
    out.otherScreens = others;
    for (const auto command : AppCommand::values()) {
        if (!others)
            break;
        // Commands held back from the first group, such as those of a lent scope, land here if
        // they have a key.
        if (!out.here.contains(command) && !prefs.keysOf(command).isEmpty())
            out.elsewhere << command;
    }
    return out;
}

QWidget *ShortcutOverlay::line(const QString &label, QWidget *keys)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *keyColumn = new QWidget;
    // A fixed width lines up the labels of separate rows, whatever the width of their keys.
    keyColumn->setFixedWidth(150);
    auto *keyLayout = new QHBoxLayout(keyColumn);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->addWidget(keys);
    keyLayout->addStretch(1);
    auto *text = new QLabel(label);
    text->setObjectName(QStringLiteral("overlayLine"));
    text->setWordWrap(true);
    layout->addWidget(keyColumn);
    layout->addWidget(text, 1);
    return row;
}

// The focus widget is read while the members are set up, before the Close button asks for the
// focus below; read later, it could be a button of this sheet.
ShortcutOverlay::ShortcutOverlay(const QList<KeyboardScope *> &scopes, const KeyboardPrefs &prefs,
                                 std::function<void(const QString &)> go, QWidget *parent)
    : QDialog(parent)
    , m_content(OverlayContent::of(scopes, prefs, QApplication::focusWidget()))
{
    setObjectName(QStringLiteral("shortcutOverlay"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));

    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setSpacing(2);
    if (!m_content.here.isEmpty()) {
        list->addWidget(caption(m_content.hereCaption()));
        for (const auto command : m_content.here)
            list->addWidget(line(command.label(), firstKeyOf(command, prefs)));
        list->addSpacing(12);
    }
    list->addWidget(caption(QStringLiteral("NAVIGATION")));
    for (const auto &key : navigationKeys())
        list->addWidget(line(key.description, KeyChip::text(key.keys, true)));
    if (!m_content.elsewhere.isEmpty()) {
        list->addSpacing(12);
        // "Elsewhere" would make no sense without a section for this screen above it.
        list->addWidget(
            caption(m_content.here.isEmpty() ? QStringLiteral("SHORTCUTS") : QStringLiteral("ELSEWHERE")));
        for (const auto command : m_content.elsewhere)
            list->addWidget(line(command.label(), firstKeyOf(command, prefs)));
    }
    list->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The focus stays on the buttons; the key filter installed below does the scrolling.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setMinimumWidth(460);
    scroll->setMinimumHeight(420);

    auto *buttons = new QHBoxLayout;
    // Without a way to open pages, only Close is offered.
    if (go) {
        // A button that closes the sheet and opens `path`.
        const auto leadTo = [this, go, buttons](const QString &label, const QString &name, const QString &path) {
            auto *button = new QPushButton(label);
            button->setObjectName(name);
            button->setAccessibleName(label);
            connect(button, &QPushButton::clicked, this, [this, go, path] {
                // Closing comes first: reject() emits finished, so the open flag is cleared and
                // the closing callback has run before the new page opens.
                reject();
                go(path);
            });
            buttons->addWidget(button);
        };
        leadTo(QStringLiteral("Change Shortcuts"), QStringLiteral("changeShortcuts"), QStringLiteral("/keyboard"));
        // The playbook teaches the keys of a firm's screens; where none are reached it has nothing to show.
        if (m_content.otherScreens)
            leadTo(QStringLiteral("View all shortcuts"), QStringLiteral("viewAllShortcuts"),
                   QStringLiteral("/keyboard/playbook"));
    }
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeOverlay"));
    close->setAccessibleName(close->text());
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
    close->setFocus(Qt::OtherFocusReason);
    setFocusProxy(close);
    // Must stay after the layouts are in place, because findChildren() returns only widgets that
    // already belong to the dialog. A widget added later would not get the scroll keys.
    auto *scrollKeys = new ScrollKeys(scroll, this);
    installEventFilter(scrollKeys);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(scrollKeys);
}

void showShortcutOverlay(QWidget *context, const QList<KeyboardScope *> &scopes, const KeyboardPrefs &prefs,
                         std::function<void(const QString &)> go, std::function<void()> onClosed)
{
    if (overlayOpen)
        return;
    overlayOpen = true;
    ShortcutOverlay *dialog = nullptr;
    // If building the sheet fails, the flag must be put back, or no later request could open one.
    try {
        dialog = new ShortcutOverlay(scopes, prefs, std::move(go), context);
    } catch (...) {
        overlayOpen = false;
        throw;
    }
    // Over whichever way: closed by the user, or dropped with the page under it (deleted without a result).
    auto finish = [done = std::make_shared<bool>(false), onClosed = std::move(onClosed)] {
        // Closing usually fires both signals. The connected copies share this marker, so the
        // second call does nothing; otherwise a late destroyed signal could clear the flag of a
        // newer sheet.
        if (*done)
            return;
        *done = true;
        // Cleared before the callback, which can therefore open the sheet again.
        overlayOpen = false;
        if (onClosed)
            onClosed();
    };
    QObject::connect(dialog, &QDialog::finished, finish);
    QObject::connect(dialog, &QObject::destroyed, finish);
    openDialog(dialog, context);
}

bool shortcutOverlayOpen()
{
    return overlayOpen;
}

} // namespace orvane

#include "moc_shortcut_overlay.cpp"
