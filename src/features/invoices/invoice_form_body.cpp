/*
 * Assembles the editor's sections into cards inside a scroll area and passes each state on to
 * them. The constructor wraps every section in a highlight and a numbered focus section, then
 * picks the first layout from the window's width. Later calls to applyWidth() turn the two paired
 * cards between side by side and stacked, without rebuilding a widget. render() hands the state to
 * the sections first and then gives its issue to the highlights.
 */
#include "features/invoices/invoice_form_body.h"

#include "core/keyboard/focus_section.h"
#include "features/invoices/invoice_details_section.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_line_card.h"
#include "features/invoices/invoice_party_section.h"
#include "features/invoices/invoice_payment_section.h"
#include "features/invoices/invoice_totals_section.h"
#include "shared/design/app_surface.h"
#include "shared/field_highlight.h"

#include <QBoxLayout>
#include <QFrame>

using namespace Qt::StringLiterals;

namespace orvane {

InvoiceFormBody::InvoiceFormBody(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, KeyboardPrefsCubit *prefs,
                                 Hooks hooks, QWidget *parent)
    : QScrollArea(parent)
{
    // The name carries the form revision the body was built for, such as "form-3".
    setObjectName(u"form-"_s + QString::number(cubit.state().formRev));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    content->setObjectName(u"formContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    // `order` fixes the section's place in the focus order, apart from its place in the layout:
    // totals are 4 and payments 5, though payments are added first. `also` lists further issue
    // keys that the same section answers to.
    const auto section = [this](double order, const QString &key, QWidget *inner, QStringList also = {}) {
        auto *highlight = new FieldHighlight(key, inner, std::move(also));
        highlight->setProperty("key", key);
        m_highlights.append(highlight);
        return new FocusSection(order, highlight);
    };

    m_party = new InvoicePartySection(cubit, hooks.addParty);
    m_details = new InvoiceDetailsSection(cubit);
    auto *topCard = new QWidget;
    m_top = new QBoxLayout(QBoxLayout::LeftToRight, topCard);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(24);
    m_top->addWidget(section(1, u"party"_s, m_party), 3);
    m_top->addWidget(section(2, u"number"_s, m_details), 2);
    column->addWidget(card(topCard));

    m_lines = new InvoiceLineCard(cubit, focus, prefs, hooks.showError);
    column->addWidget(card(section(3, u"items"_s, m_lines)));

    m_totals = new InvoiceTotalsSection(cubit, focus);
    m_payment = new InvoicePaymentSection(cubit, hooks.attachments, hooks.addBankAccount);
    auto *bottomCard = new QWidget;
    m_bottom = new QBoxLayout(QBoxLayout::LeftToRight, bottomCard);
    m_bottom->setContentsMargins(0, 0, 0, 0);
    m_bottom->setSpacing(24);
    // Payment first in the layout: on the left when wide; stacked bottom-up below the totals when narrow.
    m_bottom->addWidget(section(5, u"payments"_s, m_payment, {u"received"_s, u"currency"_s}), 3);
    m_bottom->addWidget(section(4, u"billDiscount"_s, m_totals, {u"charges"_s, u"tax"_s, u"loyalty"_s}), 2);
    column->addWidget(card(bottomCard));
    column->addStretch();
    setWidget(content);
    // Without a parent the width is taken as 1280, which is above wideFrom and so gives the wide
    // layout.
    applyWidth(parent && parent->window() ? parent->window()->width() : 1280);
}

// Adding `content` to the layout makes the frame its parent, so the section belongs to the card
// from here on.
QWidget *InvoiceFormBody::card(QWidget *content)
{
    auto *frame = new QFrame;
    frame->setObjectName(u"card"_s);
    AppSurface::set(frame, AppSurface::Kind::smallCard);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(content);
    return frame;
}

// Finds a section by its main key alone: "billDiscount" returns the totals highlight, while its
// extra key "charges" returns null.
FieldHighlight *InvoiceFormBody::highlight(const QString &key) const
{
    for (FieldHighlight *h : m_highlights) {
        if (h->property("key").toString() == key)
            return h;
    }
    return nullptr;
}

void InvoiceFormBody::applyWidth(int width)
{
    const bool wide = width >= wideFrom;
    // m_wide starts as true, so without m_laidOut a first call at 1280 pixels would return here
    // and the line card would never be told its layout.
    if (m_laidOut && wide == m_wide)
        return;
    m_laidOut = true;
    m_wide = wide;
    m_top->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_bottom->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
    m_lines->setWide(wide);
}

void InvoiceFormBody::render(const InvoiceFormState &s)
{
    m_party->render(s);
    m_details->render(s);
    m_lines->render(s);
    m_totals->render(s);
    m_payment->render(s);
    // The issue is passed on even when there is none, so a mark from an earlier failed save can be
    // cleared.
    for (FieldHighlight *h : m_highlights)
        h->setIssue(s.issue);
}

} // namespace orvane

#include "moc_invoice_form_body.cpp"
