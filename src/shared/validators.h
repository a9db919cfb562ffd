#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace orvane {

// A validator takes an input's current value (a QString for text inputs, any other value for pickers, an
// invalid QVariant for none) and gives a message, or none when the value is acceptable.
using Validator = std::function<std::optional<QString>(const QVariant &)>;

struct NumberOptions
{
    bool required = false;
    bool positive = false;
    bool nonNegative = false;
    bool whole = false;
    std::optional<double> max;
};

// The field checks of ordinary forms. Every validator trims the text first; an empty text passes unless the
// validator requires a value. `label` is the field's name as the user sees it.
class Validators
{
public:
    static Validator required(const QString &label);
    static Validator number(const QString &label, NumberOptions options = {});
    static Validator pattern(const QString &label, const QString &expression, const QString &description,
                             bool required = false);
    static Validator pan();
    static Validator tan();
    static Validator pincode();
    static Validator hsn();
    static Validator email(const QString &label = QStringLiteral("Email"), bool required = false);
    static Validator digits(const QString &label, int count, bool required = false);
    static Validator choose(const QString &label);
    static Validator minLength(const QString &label, int count);
    static Validator matches(std::function<QString()> other);

    // The sample address of the e-mail description.
    static QString sampleEmail();
};

// The one-notice summary of a form's problems: the message itself for one, otherwise the count,
// " fields need attention: ", at most three messages joined by " · " and " · …" when there are more.
QString formProblemsText(const QStringList &messages);

} // namespace orvane
