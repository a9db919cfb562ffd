#include "shared/number_input.h"

#include <QLineEdit>

namespace orvane {

void acceptOnlyNumbers(QLineEdit *box, bool signedValue)
{
    Q_UNUSED(signedValue);
    // No validator: one that refuses keys drops them silently, and the figure saved is not the one typed.
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

} // namespace orvane
