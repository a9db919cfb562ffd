#include "features/import/save_csv.h"

#include "shared/file_io.h"
#include "shared/notices.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace orvane {

void _saveCsv(FileDialogs &dialogs, QWidget *context, const QString &fileName, const QString &text)
{
    QPointer<QWidget> guard(context);
    // The notice names the file written, which is the suggested one unless the user chose another.
    saveTextFileAs(dialogs, context, fileName, text, [guard](ApiResult<QString> done) {
        if (!guard)
            return;
        if (done)
            showSuccess(guard, u"Saved "_s + done.value());
        else
            showError(guard, u"Could not save the file."_s);
    });
}

} // namespace orvane
