/*
 * Gives the invoice editor a list of attached files by joining an attachments cubit to the field
 * that shows it. The list loads on construction, and commit() later ties it to the saved invoice's
 * id.
 */
#include "features/invoices/invoice_attachments.h"

#include "shared/attachments_commit.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

InvoiceAttachments::InvoiceAttachments(FilesRepository &files, FileDialogs &dialogs,
                                       std::optional<QString> invoiceId, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<AttachmentsCubit>(files, std::move(invoiceId), u"invoice"_s))
    , m_field(new AttachmentsField(m_cubit, dialogs, u"Attach a file"_s, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    // Focus given to this widget goes to the add button.
    setFocusProxy(m_field->addButton());
    m_cubit->load();
}

InvoiceAttachments::~InvoiceAttachments()
{
    m_cubit->close();
}

void InvoiceAttachments::commit(QWidget *control, const QString &savedId, std::function<void()> done)
{
    // Callers may pass any control: if it is null or of another type there is nothing to link, and
    // done() runs at once.
    auto *list = dynamic_cast<InvoiceAttachments *>(control);
    if (!list) {
        done();
        return;
    }
    // The control's parent is the editor (or its form), which outlives the links.
    commitAttachments(list, list->m_cubit, savedId, std::move(done));
}

} // namespace orvane
