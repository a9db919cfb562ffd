/*
 * Wraps pickUpload so that its result reaches a widget only while that widget exists.
 */
#include "shared/upload_picker.h"

#include "shared/file_io.h"
#include "shared/notices.h"

#include <QPointer>
#include <QWidget>

namespace orvane {

void pickUploadFor(FileDialogs &dialogs, QWidget *context, bool allowPdf,
                   std::function<void(const Upload &)> take)
{
    // The result may arrive after the widget is destroyed; QPointer then turns null and the
    // callback returns without calling take.
    QPointer<QWidget> self(context);
    pickUpload(dialogs, context, allowPdf, [self, take = std::move(take)](ApiResult<Upload> picked) {
        if (!self)
            return;
        if (!picked) {
            if (self->isVisible())
                showError(self, picked.message());
            return;
        }
        take(*picked);
    });
}

} // namespace orvane
