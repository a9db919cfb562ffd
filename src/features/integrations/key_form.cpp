/*
 * Decides, without touching widgets, what each field of a key form starts with, which input is
 * refused and what a save sends. The screen uses the initial values and notes while it builds the
 * editors, the problem functions as validators, and valuesOf on submit.
 */
#include "features/integrations/key_form.h"

#include "shared/validators.h"

using namespace Qt::StringLiterals;

namespace orvane::key_form {

QString initialText(const IntegrationField &field)
{
    return field.secret ? QString() : field.value;
}

std::optional<QString> initialChoice(const IntegrationField &field)
{
    if (field.options && field.options->contains(field.value))
        return field.value;
    return std::nullopt;
}

std::optional<QString> noteOf(const IntegrationField &field)
{
    // The marker replaces the help text; it is optional, so it is read only after the check.
    if (field.secret && field.stored)
        return QString(u"Saved ("_s + *field.stored + u"). Leave empty to keep it."_s);
    return field.help;
}

QString labelOf(const IntegrationField &field)
{
    return field.required ? QString(field.label + u" *"_s) : field.label;
}

bool isMultiLine(const IntegrationField &field)
{
    return field.key == u"publicKey"_s;
}

std::optional<QString> textProblem(const IntegrationField &field, const QString &text)
{
    // Spaces alone count as empty: a required field holding two spaces is refused unless it is a
    // secret already stored.
    if (field.required && text.trimmed().isEmpty() && !(field.secret && field.stored))
        return QString(field.label + u" is required"_s);
    return std::nullopt;
}

std::optional<QString> choiceProblem(const IntegrationField &field, const QString &chosen)
{
    if (field.required && chosen.isEmpty())
        return QString(u"Choose "_s + field.label);
    return std::nullopt;
}

QMap<QString, QString> valuesOf(const QList<IntegrationField> &fields, const QMap<QString, QString> &texts,
                                const QMap<QString, QString> &choices)
{
    // A key missing from the input maps still gets an entry, with an empty string.
    QMap<QString, QString> values;
    for (const IntegrationField &field : fields) {
        if (!field.options)
            values.insert(field.key, texts.value(field.key));
    }
    for (const IntegrationField &field : fields) {
        if (field.options)
            values.insert(field.key, choices.value(field.key));
    }
    return values;
}

std::optional<QString> testNumberProblem(const QString &text)
{
    // Built once, on the first call. The example in the message has 15 characters and fits the 7
    // to 20 allowed; 98765 is too short.
    static const Validator check = Validators::pattern(u"Mobile number"_s, u"^[+\\d\\s()-]{7,20}$"_s,
                                                       u"a phone number, like +91 98765 43210"_s, true);
    return check(text);
}

} // namespace orvane::key_form
