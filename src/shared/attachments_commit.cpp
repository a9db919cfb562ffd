/*
 * Runs the list's commit and either calls `done` or opens a warning box. Its Retry button calls
 * the same function again, so the question comes back after each failed attempt until everything
 * is linked or the user goes on without the rest.
 */
#include "shared/attachments_commit.h"

#include "shared/attachments_cubit.h"
#include "shared/open_dialog.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvane {

void commitAttachments(QWidget *context, std::shared_ptr<AttachmentsCubit> cubit, QString savedId,
                       std::function<void()> done)
{
    // The captured shared pointer keeps the list alive while the box waits for an answer, so Retry
    // still has its state.
    QCoro::connect(cubit->commit(savedId), context, [context, cubit, savedId, done](bool linked) {
        if (linked) {
            if (done)
                done();
            return;
        }
        auto *box = new QMessageBox(QMessageBox::Warning, u"Attachments"_s,
                                    u"Some files could not be attached: "_s
                                        + cubit->state().error.value_or(u"Could not attach the file."_s),
                                    QMessageBox::NoButton, context);
        QPushButton *retry = box->addButton(u"Retry"_s, QMessageBox::AcceptRole);
        QPushButton *leave = box->addButton(u"Close without them"_s, QMessageBox::RejectRole);
        box->setDefaultButton(retry);
        // Escape presses this button, so `done` runs for it too.
        box->setEscapeButton(leave);
        QObject::connect(box, &QMessageBox::buttonClicked, context,
                         [context, cubit, savedId, done, retry](QAbstractButton *pressed) {
                             if (pressed == retry)
                                 commitAttachments(context, cubit, savedId, done);
                             else if (done)
                                 done();
                         });
        openDialog(box, context);
    });
}

} // namespace orvane
