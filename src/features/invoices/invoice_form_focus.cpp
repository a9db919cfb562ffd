#include "features/invoices/invoice_form_focus.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_traversal.h"
#include "features/invoices/invoice_form_cubit.h"

namespace orvane {

namespace {

QWidget *shown(const QPointer<QWidget> &node)
{
    return node && node->isVisible() && node->isEnabled() ? node.data() : nullptr;
}

} // namespace

InvoiceFormFocus::InvoiceFormFocus(QObject *parent)
    : QObject(parent)
{ }

void InvoiceFormFocus::item(int uid)
{
    afterNextFrame(this, [this, uid] {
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

void InvoiceFormFocus::lookup(const InvoiceFormState &state)
{
    item(lookupTarget(state));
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
    afterNextFrame(this, [this] {
        if (QWidget *node = shown(receivedNode))
            node->setFocus(Qt::OtherFocusReason);
        else if (QWidget *box = shown(receivedInFullNode))
            box->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace orvane
