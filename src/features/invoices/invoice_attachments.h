#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class AttachmentsCubit;
class AttachmentsField;
class FileDialogs;
class FilesRepository;

// The editor's attachment list: the shared control over a holder of its own (owner type "invoice"), loaded
// for a saved document and closed when the control goes.
class InvoiceAttachments : public QWidget
{
public:
    InvoiceAttachments(FilesRepository &files, FileDialogs &dialogs, std::optional<QString> invoiceId,
                       QWidget *parent = nullptr);
    ~InvoiceAttachments() override;

    AttachmentsField *field() const { return m_field; }
    AttachmentsCubit *cubit() const { return m_cubit.get(); }

    // Links the files waiting in `control` to `savedId`, then runs `done` (at once when `control` is not
    // such a list).
    static void commit(QWidget *control, const QString &savedId, std::function<void()> done);

private:
    std::shared_ptr<AttachmentsCubit> m_cubit;
    AttachmentsField *m_field;
};

} // namespace orvane
