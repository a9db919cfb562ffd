#include "features/invoices/invoice_form_focus.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/held_keys.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/suggestion_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

namespace orvane {

namespace {

QWidget *shown(const QPointer<QWidget> &node)
{
    return node && node->isVisible() && node->isEnabled() ? node.data() : nullptr;
}

// The part `widget` hands its focus to when that part lies inside it, else nullptr.
QWidget *innerProxy(const QWidget *widget)
{
    QWidget *proxy = widget->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy && widget->isAncestorOf(proxy) ? proxy : nullptr;
}

// The outermost control between `widget` and `root` that hands its focus to a part of itself.
QWidget *outerCompound(QWidget *widget, const QWidget *root)
{
    QWidget *found = nullptr;
    for (QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        if (innerProxy(w))
            found = w;
    }
    return found;
}

} // namespace

InvoiceFormFocus::InvoiceFormFocus(QObject *parent)
    : QObject(parent)
{ }

void InvoiceFormFocus::moveAfterNextFrame(std::function<void()> move)
{
    // What is typed behind the key that asked for the move (also keys handed on by a pick that was itself
    // moving the focus) waits for it, then goes where it put the focus, in the order typed.
    QPointer<HeldKeys> held = new HeldKeys(this, [](QWidget *receiver, const QKeyEvent &) {
        if (receiver == QApplication::focusWidget())
            return true;
        QWidget *popup = QApplication::activePopupWidget();
        return popup && (receiver == popup || receiver == popup->focusWidget());
    });
    afterNextFrame(this, [held, move = std::move(move)] {
        const auto release = qScopeGuard([held] {
            if (held) {
                held->release();
                held->deleteLater();
            }
        });
        move();
    });
}

void InvoiceFormFocus::item(int uid)
{
    moveAfterNextFrame([this, uid] {
        if (QWidget *node = shown(itemNodes.value(uid)))
            node->setFocus(Qt::OtherFocusReason);
    });
}

void InvoiceFormFocus::quantity(int uid)
{
    afterNextFrame(this, [this, uid] {
        QWidget *node = shown(itemNodes.value(uid));
        if (!node)
            return;
        node->setFocus(Qt::OtherFocusReason);
        QWidget *next = nextTabStop(node);
        if (next)
            next->setFocus(Qt::TabFocusReason);
    });
}

int InvoiceFormFocus::lookupTarget(const InvoiceFormState &state)
{
    for (const LineDraft &line : state.lines) {
        if (line.isBlank())
            return line.uid;
    }
    return state.lines.isEmpty() ? -1 : state.lines.last().uid;
}

QList<QWidget *> InvoiceFormFocus::tabUnits(QWidget *root)
{
    QList<QWidget *> out;
    if (!root)
        return out;
    QWidget *top = root->window();
    for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w))
            continue;
        QWidget *unit = outerCompound(w, root);
        if (unit) {
            const Qt::FocusPolicy policy = innerProxy(unit)->focusPolicy();
            if (unit->focusPolicy() != policy)
                unit->setFocusPolicy(policy);
        } else if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            unit = w;
        }
        if (unit && (unit->focusPolicy() & Qt::TabFocus) && !out.contains(unit))
            out.append(unit);
    }
    return out;
}

void InvoiceFormFocus::lookup(const InvoiceFormState &state)
{
    lookupItem(lookupTarget(state));
}

void InvoiceFormFocus::lookupItem(int uid)
{
    moveAfterNextFrame([this, uid] {
        QWidget *node = shown(itemNodes.value(uid));
        if (!node)
            return;
        node->setFocus(Qt::OtherFocusReason);
        // The lookup opens the line's item list, as Down does in its box.
        for (QWidget *w = node; w; w = w->parentWidget()) {
            if (auto *field = qobject_cast<SuggestionField *>(w)) {
                field->showSuggestions();
                break;
            }
        }
    });
}

void InvoiceFormFocus::addRow(InvoiceFormCubit &cubit)
{
    cubit.addLine();
    const auto &lines = cubit.state().lines;
    if (!lines.isEmpty())
        item(lines.last().uid);
}

void InvoiceFormFocus::payment()
{
    moveAfterNextFrame([this] {
        if (QWidget *node = shown(receivedNode))
            node->setFocus(Qt::OtherFocusReason);
        else if (QWidget *box = shown(receivedInFullNode))
            box->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace orvane

#include "moc_invoice_form_focus.cpp"
