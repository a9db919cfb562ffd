#include "shared/number_input.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace orvane {

void acceptOnlyNumbers(QLineEdit *box)
{
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    static const QRegularExpression number(QStringLiteral("\\s*\u20B9?\\s*[0-9,]*\\.?[0-9]*\\s*"));
    box->setValidator(new QRegularExpressionValidator(number, box));
}

} // namespace orvane
