/*
 * Passes the parent to QWidget and keeps both references, which must outlive the section.
 */
#include "features/invoices/invoice_form_section.h"

namespace orvane {

InvoiceFormSection::InvoiceFormSection(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_focus(focus)
{ }

} // namespace orvane
