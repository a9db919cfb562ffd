/*
 * Puts an input into a captioned box and, when a note is given, adds it below as small muted text
 * that wraps.
 */
#include "features/expenses/expense_fields.h"

#include "shared/design/app_text.h"
#include "shared/labelled_field.h"

#include <QLabel>
#include <QLayout>

using namespace Qt::StringLiterals;

namespace orvane {

QWidget *expenseLabelled(const QString &label, QWidget *input, const QString &note)
{
    QWidget *box = captionedBox(label, input, nullptr, 6, 2);
    if (!note.isEmpty()) {
        auto *hint = new QLabel(note, box);
        hint->setWordWrap(true);
        AppText::setRoles(hint, {AppText::Role::muted, AppText::Role::small});
        // Relies on captionedBox() having given the box a layout.
        box->layout()->addWidget(hint);
    }
    return box;
}

} // namespace orvane
