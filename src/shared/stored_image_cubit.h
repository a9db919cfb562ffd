#pragma once

#include "core/state/cubit.h"
#include "shared/stored_image_state.h"

#include <QCoroTask>
#include <QString>

namespace orvane {

class FilesRepository;

// Fetches one stored picture's content as soon as it is made (the repository fetches each file once per
// run); a holder closed before the answer publishes nothing.
class StoredImageCubit : public Cubit<StoredImageState>
{
    Q_OBJECT

public:
    StoredImageCubit(FilesRepository &repository, QString fileId);

    const QString &fileId() const { return m_fileId; }
    // Started by the owner right after making the holder.
    QCoro::Task<> load();

private:
    FilesRepository *m_repository;
    QString m_fileId;
};

} // namespace orvane
