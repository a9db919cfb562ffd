/*
 * Builds the heading column and the busy bar for integration views.
 */
#include "features/integrations/holder_view.h"

#include "shared/design/app_text.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvane {

// Creating the layout with the dialog as parent also installs it there.
QVBoxLayout *headedColumn(QDialog *dialog, const QString &title)
{
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    AppText::setRole(heading, AppText::Role::title);
    layout->addWidget(heading);
    return layout;
}

QProgressBar *busyBar(QWidget *parent)
{
    auto *progress = new QProgressBar(parent);
    // A range of 0 to 0 makes Qt show an endless animation instead of a percentage.
    progress->setRange(0, 0);
    progress->setMaximumHeight(4);
    progress->setTextVisible(false);
    return progress;
}

} // namespace orvane
