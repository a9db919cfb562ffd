#include "shared/open_dialog.h"

#include "core/keyboard/focus_traversal.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <QWindow>

namespace orvane {

namespace {

const char *const kDropped = "orvaneDialogDropped";

// A form opens on its first field, not on the button the toolkit picked (a close button, a type switch),
// where a first Enter would act instead of moving on. A dialog that put the focus into a field keeps it.
void focusFirstField(QDialog *dialog)
{
    QWidget *focus = dialog->focusWidget();
    if (focus && isTypingTarget(focus))
        return;
    QList<QWidget *> fields;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (isTypingTarget(w))
            fields << w;
    }
    if (fields.isEmpty())
        return;
    sortInReadingOrder(fields, dialog);
    fields.first()->setFocus(Qt::OtherFocusReason);
}

// When the dialog has closed, the window it was opened over takes the keyboard again and the focus goes
// back to the widget that had it. Without a window manager nobody else would hand the window its input
// back: Tab, Enter and typing would reach nothing until a click.
void returnFocusOnClose(QDialog *dialog)
{
    QPointer<QWidget> opener = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QWidget *focus = QApplication::focusWidget();
    QPointer<QWidget> before = focus && opener && focus->window() == opener ? focus : nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, opener, before] {
        if (!opener || !opener->isVisible())
            return;
        opener->activateWindow();
        // What the dialog's answer did with the focus stands; only a focus left in the closed dialog or
        // nowhere goes back.
        QWidget *now = opener->focusWidget();
        const bool lost = !now || !now->isVisible() || dialog->isAncestorOf(now);
        if (lost && before && before->isVisible() && before->isEnabled())
            before->setFocus(Qt::ActiveWindowFocusReason);
    });
}

// The window a dialog was opened over is dimmed while the dialog is open, so the dialog stands out from
// the page under it also where no window manager draws a frame or a shadow around it.
class DialogScrim : public QWidget
{
public:
    DialogScrim(QWidget *window, QDialog *dialog)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("dialogScrim"));
        setAttribute(Qt::WA_StyledBackground);
        setFocusPolicy(Qt::NoFocus);
        AppSurface::set(this, AppSurface::Kind::scrim);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
        QObject::connect(dialog, &QDialog::finished, this, &QObject::deleteLater);
        QObject::connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

// A hairline around the dialog's own edge, drawn over its contents but taking no input.
class DialogEdge : public QWidget
{
public:
    explicit DialogEdge(QDialog *dialog)
        : QWidget(dialog)
    {
        setObjectName(QStringLiteral("dialogEdge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(dialog->rect());
        dialog->installEventFilter(this);
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(AppColors::strongLine());
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// While the dialog is open the keyboard stays with it: a window it was opened over that is given the
// keyboard (a click on it, which a window manager answers by activating it) hands it straight back, since
// that window takes no key while the dialog blocks it. A dialog opened over this one keeps it instead.
void keepTheKeyboard(QDialog *dialog)
{
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, dialog, [dialog](QWindow *focused) {
        if (!focused || !dialog->isVisible() || QApplication::activeModalWidget() != dialog)
            return;
        for (QWidget *under = dialog->parentWidget(); under; under = under->window()->parentWidget()) {
            if (under->window()->windowHandle() == focused) {
                dialog->raise();
                dialog->activateWindow();
                return;
            }
        }
    });
}

void markOff(QDialog *dialog)
{
    QWidget *window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (window && window->isVisible())
        new DialogScrim(window, dialog);
    new DialogEdge(dialog);
}

} // namespace

void openDialog(QDialog *dialog, const QObject *context, std::function<void()> onAccepted)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (onAccepted) {
        // Tied to the context: Qt drops the connection when the context goes, so nothing runs then.
        QObject::connect(dialog, &QDialog::accepted, context ? context : dialog,
                         [dialog, onAccepted = std::move(onAccepted)] {
                             if (!wasDropped(dialog))
                                 onAccepted();
                         });
    }
    returnFocusOnClose(dialog);
    keepTheKeyboard(dialog);
    markOff(dialog);
    dialog->open();
    focusFirstField(dialog);
}

void closeDialogsWithin(QWidget *root)
{
    if (!root)
        return;
    const QList<QDialog *> dialogs = root->findChildren<QDialog *>();
    for (QDialog *dialog : dialogs) {
        dialog->setProperty(kDropped, true);
        // Hidden, not rejected or closed: neither emits a result. Deleted on the next turn of the loop,
        // when no handler of its own is on the stack.
        dialog->hide();
        dialog->deleteLater();
    }
}

bool wasDropped(const QDialog *dialog)
{
    return dialog->property(kDropped).toBool();
}

} // namespace orvane
