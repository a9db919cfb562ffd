#include "features/invoices/seeded_line_edit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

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
    // Only what parseNum reads as a number can be typed: digits, grouping commas, one decimal point and a
    // rupee sign (letters typed into a quantity were kept and silently read as nothing).
    static const QRegularExpression number(QStringLiteral("\\s*\u20B9?\\s*[0-9,]*\\.?[0-9]*\\s*"));
    setValidator(new QRegularExpressionValidator(number, this));
}

} // namespace orvane
