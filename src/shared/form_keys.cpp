/*
 * Supplies the focus and key handling for forms. buttonsLast() and submitFromLastField() both walk
 * the window's focus chain to find the last stop under the form, so they must run after the fields
 * have been added. Opening focus goes by position on screen instead, through firstField(). The two
 * event filter objects are children of the widget they watch and are destroyed with it.
 */
#include "shared/form_keys.h"

#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_scope.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace orvane {

namespace {

bool isField(QWidget *w)
{
    if (isTypingTarget(w))
        return true;
    auto *combo = qobject_cast<QComboBox *>(w);
    // A drop-down counts only when it can take focus by Tab at this moment, which rules out hidden
    // and disabled ones.
    return combo && combo->isVisible() && combo->isEnabled() && (combo->focusPolicy() & Qt::TabFocus);
}

// Enter on a closed drop-down that is the form's last field runs the form's submit; with its list open, Enter
// only picks the highlighted entry.
class SubmitOnEnter : public QObject
{
public:
    SubmitOnEnter(QComboBox *dropDown, std::function<void()> submit)
        : QObject(dropDown)
        , m_dropDown(dropDown)
        , m_submit(std::move(submit))
    {
        dropDown->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dropDown || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, so that flag is masked out; Enter with
        // Ctrl, Shift or Alt passes through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || (m_dropDown->view() && m_dropDown->view()->isVisible()))
            return false;
        m_submit();
        // Returning true stops the event here, so the drop-down does not handle the same key
        // press.
        return true;
    }

private:
    QComboBox *m_dropDown;
    std::function<void()> m_submit;
};

class FirstFieldOnShow : public QObject
{
public:
    explicit FirstFieldOnShow(QWidget *form)
        : QObject(form)
        , m_form(form)
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_form && event->type() == QEvent::Show) {
            // The callback runs later, when the form may have been destroyed or hidden again; the
            // QPointer turns null in the first case and isVisible() covers the second.
            QPointer<QWidget> form = m_form;
            afterNextFrame(m_form, [form] {
                if (!form || !form->isVisible())
                    return;
                auto *focus = QApplication::focusWidget();
                // Focus on a button or outside the form does not count, so the first field still
                // takes over then.
                if (focus && form->isAncestorOf(focus) && isField(focus))
                    return;
                if (auto *first = FormKeys::firstField(form))
                    first->setFocus(Qt::OtherFocusReason);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_form;
};

} // namespace

KeyboardScope *FormKeys::scope(QWidget *content, std::function<void()> save, std::function<void()> cancel,
                               QWidget *parent)
{
    // Both commands get their own copy of the same function, so they cannot drift apart.
    KeyboardScope::Handlers handlers {{AppCommand::save, save}, {AppCommand::submit, save}};
    if (cancel)
        handlers.insert(AppCommand::cancel, std::move(cancel));
    auto *scope = new KeyboardScope(QStringLiteral("Form"), std::move(handlers), content, parent);
    scope->setObjectName(QStringLiteral("formScope"));
    return scope;
}

void FormKeys::buttonsLast(QWidget *form, const QList<QWidget *> &buttons)
{
    QWidget *last = nullptr;
    // The focus chain is a ring that passes through the window, so coming back to the window ends
    // the walk.
    QWidget *window = form->window();
    // The window's focus chain, in order; the last member under the form is its last Tab stop.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !buttons.contains(w))
            last = w;
    }
    // Each button is linked behind the previous one: with last field B, the calls give B to
    // Cancel, then Cancel to Save. With no Tab stop in the form, the first button keeps its place
    // and the others follow it.
    for (QWidget *button : buttons) {
        if (last)
            QWidget::setTabOrder(last, button);
        last = button;
    }
}

void FormKeys::focusFirstFieldOnShow(QWidget *form)
{
    new FirstFieldOnShow(form);
}

void FormKeys::submitFromLastField(QWidget *form, std::function<void()> submit)
{
    QWidget *last = nullptr;
    QWidget *window = form->window();
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!form->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // The line edit inside an editable drop-down is skipped through its parent, and the
        // editable drop-down itself fails the next test. Other Tab stops, such as a check box
        // after the last text box, leave the choice unchanged.
        if (auto *box = qobject_cast<QLineEdit *>(w);
            box && !box->isReadOnly() && !qobject_cast<QComboBox *>(box->parentWidget()))
            last = box;
        else if (auto *dropDown = qobject_cast<QComboBox *>(w); dropDown && !dropDown->isEditable())
            last = dropDown;
    }
    if (!last)
        return;
    setHasOwnSubmit(last);
    // A line edit reports Enter through its own signal, while a drop-down has no such signal and
    // needs the event filter.
    if (auto *box = qobject_cast<QLineEdit *>(last))
        QObject::connect(box, &QLineEdit::returnPressed, box, std::move(submit));
    else
        new SubmitOnEnter(qobject_cast<QComboBox *>(last), std::move(submit));
}

QWidget *FormKeys::firstField(QWidget *form)
{
    QList<QWidget *> fields;
    const auto children = form->findChildren<QWidget *>();
    // findChildren() follows the object tree, not the screen, so the fields must be sorted before
    // the first is taken.
    for (auto *w : children) {
        if (isField(w))
            fields << w;
    }
    if (fields.isEmpty())
        return nullptr;
    sortInReadingOrder(fields, form);
    return fields.first();
}

} // namespace orvane
