/*
 * Sees key presses and mouse releases for the whole application before the widgets do, and decides
 * for each paste whether the text box gets it. Returning true from the filter swallows the event;
 * false lets it go on to its target. The application object must exist when the guard is made and
 * when it is destroyed.
 */
#include "shared/paste_guard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvane {

namespace {

// Null is tested first, so callers can pass on whatever the clipboard returns.
bool nothingToPaste(const QMimeData *data)
{
    return !data || data->formats().isEmpty();
}

bool editable(const QPlainTextEdit *box)
{
    // A null box counts as not editable, so the result of a failed cast can be passed in.
    return box && !box->isReadOnly() && (box->textInteractionFlags() & Qt::TextEditable);
}

bool editable(const QTextEdit *box)
{
    return box && !box->isReadOnly() && (box->textInteractionFlags() & Qt::TextEditable);
}

} // namespace

PasteGuard::PasteGuard(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

PasteGuard::~PasteGuard()
{
    qApp->removeEventFilter(this);
}

bool PasteGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *plain = qobject_cast<QPlainTextEdit *>(watched);
        if ((!plain && !qobject_cast<QTextEdit *>(watched)) || !key->matches(QKeySequence::Paste))
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        // As the boxes read the keys: Ctrl+Shift+Insert pastes the selection where there is one.
        const bool selection = clipboard->supportsSelection() && key->key() == Qt::Key_Insert
            && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        const QMimeData *data =
            clipboard->mimeData(selection ? QClipboard::Selection : QClipboard::Clipboard);
        if (editable(plain)) {
            // A plain box takes the text alone, which is all the toolkit would take from the clipboard.
            const QString text = data ? data->text() : QString();
            if (!text.isEmpty()) {
                plain->insertPlainText(text);
                plain->ensureCursorVisible();
            }
            // Swallowed even when there was no text, so the box's own paste does not run after
            // this one.
            return true;
        }
        // Reached by rich text boxes and by plain ones that cannot be edited; with something on
        // offer, the box handles the key itself.
        return nothingToPaste(data);
    }
    if (type == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton)
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            return false;
        // The boxes take the mouse on their viewport.
        QObject *box = watched->parent();
        auto *plain = qobject_cast<QPlainTextEdit *>(box);
        auto *rich = qobject_cast<QTextEdit *>(box);
        const bool onViewport =
            (plain && plain->viewport() == watched) || (rich && rich->viewport() == watched);
        // Clicks elsewhere, and on boxes that take no typing, go on untouched.
        if (!onViewport || !(editable(plain) || editable(rich)))
            return false;
        return nothingToPaste(clipboard->mimeData(QClipboard::Selection));
    }
    return false;
}

} // namespace orvane
