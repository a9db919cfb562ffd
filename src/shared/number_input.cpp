#include "shared/number_input.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace orvane {

void acceptOnlyNumbers(QLineEdit *box, bool signedValue)
{
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    static const QRegularExpression number(QStringLiteral("\\s*\u20B9?\\s*[0-9,]*\\.?[0-9]*\\s*"));
    static const QRegularExpression withSign(QStringLiteral("\\s*\u20B9?\\s*-?[0-9,]*\\.?[0-9]*\\s*"));
    box->setValidator(new QRegularExpressionValidator(signedValue ? withSign : number, box));
}

} // namespace orvane
