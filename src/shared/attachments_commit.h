#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace orvane {

class AttachmentsCubit;

// What a form that holds an attachment list does once its record is saved: links the waiting files to
// `savedId`. When some could not be linked it asks "Some files could not be attached: " with the reason,
// offering "Retry" (which links only the files still waiting) and "Close without them". `done` runs once
// every file is linked or the user goes on without them, and never once `context` is gone.
void commitAttachments(QWidget *context, std::shared_ptr<AttachmentsCubit> cubit, QString savedId,
                       std::function<void()> done);

} // namespace orvane
