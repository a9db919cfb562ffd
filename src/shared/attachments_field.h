#pragma once

#include "shared/attachments_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QToolButton;

namespace orvane {

class FileDialogs;
class FlowLayout;
class InlineSpinner;

// The attachment list of a form: one chip per file (press to open a picture or save a PDF, the small cross
// removes it at once) and the add button, which picks a PNG, JPEG, WebP or PDF file of at most 5 MB. The
// form owns and closes the holder; the control only renders and drives it.
class AttachmentsField : public QWidget
{
    Q_OBJECT

public:
    AttachmentsField(std::shared_ptr<AttachmentsCubit> cubit, FileDialogs &dialogs, const QString &label,
                     QWidget *parent = nullptr);

    QPushButton *addButton() const { return m_add; }
    // The open button of each chip, in list order.
    QList<QToolButton *> chips() const;
    QToolButton *removeButton(int index) const;

    // Fetches the file and shows the picture, or offers a PDF for saving.
    void open(const AttachmentDraft &draft);

private:
    void render(const AttachmentsState &s);
    void pick();
    void showFile(const AttachmentDraft &draft, const QByteArray &bytes);

    BoundHolder<AttachmentsCubit> m_cubit;
    FileDialogs *m_dialogs;
    QString m_label;
    FlowLayout *m_flow;
    QPushButton *m_add;
    InlineSpinner *m_spinner;
    QList<QWidget *> m_chipWidgets;
    QList<AttachmentDraft> m_shown;
    int m_shownErrorRev;
    bool m_refocusAdd = false;
};

} // namespace orvane
