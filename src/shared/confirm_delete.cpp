/*
 * Asks before something is lost, and works out whether a form holds input worth asking about. The
 * two public questions share one dialog builder, and both return at once: the answer arrives later
 * through a callback. DiscardGuard watches the application's events until the first input to its
 * dialog, records the field values at that moment and later compares them with the current ones. A
 * form calls askBeforeClosing() when it is about to close, and stays open if that returns true.
 */
#include "shared/confirm_delete.h"

#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/open_dialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Cancel rejects and the confirm button accepts; onConfirmed is handed to openDialog(). The
// returned dialog is already open, so a caller can still connect to its signals but must not wait
// for a result here.
QDialog *confirm(QWidget *context, const QString &message, const QString &title,
                 std::function<void()> onConfirmed, const QString &confirmLabel, const QString &cancelLabel)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    AppText::setRole(heading, AppText::Role::title);
    // A wrapped line never leaves "₹" behind at its end: the symbol stays with its figure.
    QString shown = message;
    // Swaps the ordinary space after the symbol for a no-break space, so "₹ 500" wraps as one
    // word.
    shown.replace(QStringLiteral("\u20B9 "), QStringLiteral("\u20B9\u00A0"));
    auto *text = new QLabel(shown, dialog);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText); // the question names what the user typed
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(cancelLabel, dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    AppButtons::apply(cancel, AppButtons::Style::text);
    auto *confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    AppButtons::apply(confirm, AppButtons::Style::destructive);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // Nothing is confirmed by a stray Enter: Cancel has the focus first.
    cancel->setDefault(false);
    // Push buttons in a dialog are auto-default unless told otherwise, which would let this one
    // answer Enter.
    confirm->setAutoDefault(false);
    cancel->setFocus();
    openDialog(dialog, context, std::move(onConfirmed));
    return dialog;
}

} // namespace

QDialog *confirmDelete(QWidget *context, const QString &message, const QString &title,
                       std::function<void()> onConfirmed, const QString &confirmLabel)
{
    return confirm(context, message, title, std::move(onConfirmed), confirmLabel, QStringLiteral("Cancel"));
}

QDialog *confirmDiscard(QWidget *context, std::function<void()> onDiscard)
{
    // The form's own last focused control: the user may have left it for the sidebar or the app bar
    // before being asked, and keeping the form means going back to it.
    QPointer<QWidget> within = context ? context->focusWidget() : nullptr;
    QDialog *dialog = confirm(context, QStringLiteral("What you entered on this form has not been saved."),
                              QStringLiteral("Discard changes?"), std::move(onDiscard),
                              QStringLiteral("Discard"), QStringLiteral("Keep Editing"));
    // finished comes for either answer, so an accepted discard is filtered out first: the form is
    // going and needs no focus.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [context = QPointer<QWidget>(context), within](int result) {
                         if (result == QDialog::Accepted || !context || !within || !within->isVisible()
                             || !within->isEnabled())
                             return;
                         QWidget *now = QApplication::focusWidget();
                         // Focus that is already inside the form is left where it is.
                         // isAncestorOf() doesn't look into other windows, so focus still on the
                         // question's own button counts as outside.
                         if (!now || !context->isAncestorOf(now))
                             within->setFocus(Qt::OtherFocusReason);
                     });
    return dialog;
}

DiscardGuard::DiscardGuard(QDialog *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    // A filter on the application sees an event before the target widget does, which lets the
    // values be recorded before the first key or click changes them.
    qApp->installEventFilter(this);
}

DiscardGuard::~DiscardGuard()
{
    qApp->removeEventFilter(this);
}

bool DiscardGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Keys, mouse presses and the wheel count as input. Values the form fills in by code before
    // that become part of the baseline and not a change.
    if (m_noted || (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::Wheel))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != m_dialog && !m_dialog->isAncestorOf(widget)))
        return false;
    m_noted = true;
    // Taken before the event is delivered. Returning false then lets it reach its widget as usual,
    // and the filter comes off because one snapshot is enough.
    m_before = values();
    qApp->removeEventFilter(this);
    return false;
}

// The result is compared position by position, so a field added or removed after the snapshot also
// counts as a change. For a drop-down, index and text are joined, as in "2Cash", which catches a
// new choice as well as text typed into an editable one. Buttons count only when checkable, as "1"
// or "0".
QStringList DiscardGuard::values() const
{
    QStringList out;
    for (QWidget *w : m_dialog->findChildren<QWidget *>()) {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            out << edit->text();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            out << plain->toPlainText();
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            out << rich->toPlainText();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            out << QString::number(combo->currentIndex()) + combo->currentText();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            out << spin->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
            out << QString::number(button->isChecked());
    }
    return out;
}

void DiscardGuard::rearm()
{
    // Puts the filter back only if the first input had removed it. The old snapshot is ignored
    // from here on, and the next input takes a new one.
    if (std::exchange(m_noted, false))
        qApp->installEventFilter(this);
}

bool DiscardGuard::changed() const
{
    // False until the first input, without reading the fields. Typing something and then restoring
    // the old text also gives false.
    return m_noted && values() != m_before;
}

// The function is kept and asked again at each check, so what it captures has to live as long as
// the guard may call it.
void DiscardGuard::setSavingWhen(std::function<bool()> busy)
{
    m_saving = std::move(busy);
}

// True tells the caller to stay open, either for a running save or for the question just shown;
// false means it may close now. After true, `discard` has to do the closing itself if the user
// agrees.
bool DiscardGuard::askBeforeClosing(std::function<void()> discard)
{
    // What is being saved is neither thrown away nor left behind: the form stays for the answer.
    const auto saving = [this] {
        return m_saving && m_saving();
    };
    // Checked before the comparison, so a form that is saving stays open even when its fields are
    // unchanged.
    if (saving())
        return true;
    if (!changed())
        return false;
    confirmDiscard(m_dialog, [saving, discard = std::move(discard)] {
        // Asked again because a save may have started while the question was open; the discard is
        // then dropped.
        if (!saving())
            discard();
    });
    return true;
}

} // namespace orvane
