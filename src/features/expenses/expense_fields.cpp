#include "features/expenses/expense_fields.h"

#include "shared/design/app_text.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

QWidget *expenseLabelled(const QString &label, QWidget *input, const QString &note)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(2);
    auto *caption = new QLabel(label, box);
    caption->setBuddy(input);
    input->setAccessibleName(label);
    input->setParent(box);
    layout->addWidget(caption);
    layout->addWidget(input);
    if (!note.isEmpty()) {
        auto *hint = new QLabel(note, box);
        hint->setWordWrap(true);
        AppText::setRoles(hint, {AppText::Role::muted, AppText::Role::small});
        layout->addWidget(hint);
    }
    return box;
}

} // namespace orvane
