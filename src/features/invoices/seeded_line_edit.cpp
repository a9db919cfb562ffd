#include "features/invoices/seeded_line_edit.h"

namespace orvane {

SeededLineEdit::SeededLineEdit(const QString &accessibleName, std::function<void(const QString &)> onTyped,
                               QWidget *parent)
    : QLineEdit(parent)
{
    setAccessibleName(accessibleName);
    if (onTyped)
        connect(this, &QLineEdit::textEdited, this, std::move(onTyped));
}

bool SeededLineEdit::seed(const QString &identity, const QString &value)
{
    if (m_seeded && identity == m_identity)
        return false;
    m_seeded = true;
    m_identity = identity;
    if (text() != value)
        setText(value);
    return true;
}

void SeededLineEdit::makeNumeric()
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

} // namespace orvane
