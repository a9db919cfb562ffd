#pragma once

#include "shared/file_dialogs.h"

class QWidget;

namespace orvane {

// The file dialogs of the desktop, opened over `parent`.
class NativeFileDialogs : public FileDialogs
{
public:
    explicit NativeFileDialogs(QWidget *parent = nullptr);

    std::optional<QString> openFile(const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &suggestedName) override;

private:
    QWidget *m_parent;
};

} // namespace orvane
