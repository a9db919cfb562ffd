#include "shared/number_input.h"

#include "shared/validators.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolTip>

namespace orvane {

void acceptOnlyNumbers(QLineEdit *box, bool signedValue)
{
    Q_UNUSED(signedValue);
    // No validator: one that refuses keys drops them silently, and the figure saved is not the one typed.
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void tellNumberSlips(QLineEdit *box, const QString &label)
{
    // The mark follows the text however it changes; the tip shows for what the user types.
    const auto judge = [box, check = Validators::number(label)](bool typed) {
        const std::optional<QString> slip = check(QVariant(box->text()));
        const bool marked = box->property("invalid").toBool();
        if (marked != slip.has_value()) {
            box->setProperty("invalid", slip.has_value());
            box->style()->unpolish(box);
            box->style()->polish(box);
        }
        box->setToolTip(slip.value_or(QString()));
        if (slip && typed)
            QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), *slip, box);
        else if (!slip && marked)
            QToolTip::hideText();
    };
    QObject::connect(box, &QLineEdit::textChanged, box, [judge] { judge(false); });
    QObject::connect(box, &QLineEdit::textEdited, box, [judge] { judge(true); });
    judge(false);
}

} // namespace orvane
