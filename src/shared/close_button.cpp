/*
 * Makes a tool button whose click rejects the dialog, appends it to the header layout and returns
 * it, so handlers of the accepted signal don't run.
 */
#include "shared/close_button.h"

#include <QBoxLayout>
#include <QDialog>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvane {

QToolButton *addCloseButton(QBoxLayout *header, QDialog *dialog)
{
    auto *close = new QToolButton(dialog);
    close->setToolTip(u"Close"_s);
    close->setAccessibleName(u"Close"_s);
    close->setFocusPolicy(Qt::NoFocus);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    return close;
}

} // namespace orvane
