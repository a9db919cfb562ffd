#include "features/integrations/holder_view.h"

#include "shared/design/app_text.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

QVBoxLayout *headedColumn(QDialog *dialog, const QString &title)
{
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    AppText::setRole(heading, AppText::Role::title);
    layout->addWidget(heading);
    return layout;
}

} // namespace orvane
