#pragma once

#include <QWidget>

namespace orvane {

class InvoiceFormCubit;
class InvoiceFormFocus;

// A section of the document editor: it sends what the user does to the editor's holder and moves the
// focus through the editor's focus map.
class InvoiceFormSection : public QWidget
{
public:
    InvoiceFormSection(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, QWidget *parent);

protected:
    InvoiceFormCubit &m_cubit;
    InvoiceFormFocus &m_focus;
};

} // namespace orvane
