#include "features/expenses/expense_fields.h"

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
        hint->setStyleSheet(u"color: #6B7280; font-size: 11px;"_s);
        layout->addWidget(hint);
    }
    return box;
}

} // namespace orvane
