/*
 * Builds the checks that form fields run on their values. Each factory returns a closure that
 * gives an error message, or nullopt when the value passes; the closure holds copies of its label
 * and options, so it can outlive the call that made it. The fixed formats, such as PAN or pincode,
 * go through pattern(), and formProblemsText joins the collected messages into one line.
 */
#include "shared/validators.h"

#include "shared/format.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace orvane {

namespace {

// An invalid or null value becomes empty text, so the checks built on this treat it like a field
// of blanks.
QString trimmedText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString().trimmed();
}

QString plainNumber(double value)
{
    return numText(value);
}

} // namespace

Validator Validators::required(const QString &label)
{
    return [label](const QVariant &value) -> std::optional<QString> {
        if (trimmedText(value).isEmpty())
            return label + QStringLiteral(" is required");
        return std::nullopt;
    };
}

// The checks run in a fixed order and the first failure gives the message. Empty text is settled
// before parsing, so an optional field may stay blank; for "-2.5" with whole and nonNegative set,
// the message is about the whole number.
Validator Validators::number(const QString &label, NumberOptions options)
{
    return [label, options](const QVariant &value) -> std::optional<QString> {
        const QString text = trimmedText(value);
        if (text.isEmpty()) {
            if (options.required)
                return label + QStringLiteral(" is required");
            return std::nullopt;
        }
        const auto parsed = parseNum(text);
        if (!parsed)
            return label + QStringLiteral(" must be a number");
        const double n = *parsed;
        if (options.whole && n != std::trunc(n))
            return label + QStringLiteral(" must be a whole number");
        if (options.positive && n <= 0)
            return label + QStringLiteral(" must be greater than 0");
        if (options.nonNegative && n < 0)
            return label + QStringLiteral(" cannot be negative");
        if (options.max && n > *options.max)
            return label + QStringLiteral(" cannot be more than ") + plainNumber(*options.max);
        return std::nullopt;
    };
}

Validator Validators::pattern(const QString &label, const QString &expression, const QString &description,
                              bool required)
{
    // Compiled once here and captured, so repeated checks reuse it. A match anywhere in the text
    // is enough, so an expression must carry its own ^ and $ to cover the whole value.
    const QRegularExpression re(expression);
    return [label, re, description, required](const QVariant &value) -> std::optional<QString> {
        const QString text = trimmedText(value);
        if (text.isEmpty()) {
            if (required)
                return label + QStringLiteral(" is required");
            return std::nullopt;
        }
        if (!re.match(text).hasMatch())
            return label + QStringLiteral(" must be ") + description;
        return std::nullopt;
    };
}

// Both letter cases pass, so "abcde1234f" is accepted and reaches the caller unchanged; a
// validator only reports and does not convert.
Validator Validators::pan()
{
    return pattern(QStringLiteral("PAN"), QStringLiteral("^[A-Za-z]{5}[0-9]{4}[A-Za-z]$"),
                   QStringLiteral("5 letters, 4 digits and a letter, like ABCDE1234F"));
}

Validator Validators::tan()
{
    return pattern(QStringLiteral("TAN"), QStringLiteral("^[A-Za-z]{4}[0-9]{5}[A-Za-z]$"),
                   QStringLiteral("4 letters, 5 digits and a letter, like PNEA12345B"));
}

Validator Validators::pincode()
{
    return pattern(QStringLiteral("Pincode"), QStringLiteral("^[1-9][0-9]{5}$"),
                   QStringLiteral("6 digits and not start with 0"));
}

Validator Validators::hsn()
{
    return pattern(QStringLiteral("HSN/SAC code"), QStringLiteral("^[0-9]{4,8}$"),
                   QStringLiteral("4 to 8 digits"));
}

QString Validators::sampleEmail()
{
    return QStringLiteral("name@example.com");
}

Validator Validators::email(const QString &label, bool required)
{
    return pattern(label, QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                   QStringLiteral("a valid address, like ") + sampleEmail(), required);
}

Validator Validators::digits(const QString &label, int count, bool required)
{
    // The count is put into the expression: 10 gives ^[0-9]{10}$, so both 9 and 11 digits fail.
    return pattern(label, QStringLiteral("^[0-9]{%1}$").arg(count),
                   QString::number(count) + QStringLiteral(" digits"), required);
}

Validator Validators::choose(const QString &label)
{
    return [label](const QVariant &value) -> std::optional<QString> {
        if (!value.isValid() || value.isNull())
            return QStringLiteral("Select the ") + label;
        // Blank text counts as nothing chosen, but only for strings; a number such as 0 is a valid
        // choice and passes.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QStringLiteral("Select the ") + label;
        return std::nullopt;
    };
}

// Blanks at the ends do not count: " abc " has length 3. An empty value fails too whenever count
// is above 0.
Validator Validators::minLength(const QString &label, int count)
{
    return [label, count](const QVariant &value) -> std::optional<QString> {
        if (trimmedText(value).size() < count)
            return label + QStringLiteral(" must be at least ") + QString::number(count)
                + QStringLiteral(" characters");
        return std::nullopt;
    };
}

// The other text is fetched at each check, so it is compared as it stands then. Neither side is
// trimmed, so "abc" and "abc " differ. Without a function the value has to be empty.
Validator Validators::matches(std::function<QString()> other)
{
    return [other = std::move(other)](const QVariant &value) -> std::optional<QString> {
        const QString text = (value.isValid() && !value.isNull()) ? value.toString() : QString();
        if (text != (other ? other() : QString()))
            return QStringLiteral("Passwords does not match");
        return std::nullopt;
    };
}

// A single message is returned as it is. Of several, the first three are shown after the full
// count: with five, the text starts "5 fields need attention: " and ends in an ellipsis for the
// other two.
QString formProblemsText(const QStringList &messages)
{
    if (messages.isEmpty())
        return {};
    if (messages.size() == 1)
        return messages.first();
    QString text = QString::number(messages.size()) + QStringLiteral(" fields need attention: ")
        + messages.mid(0, 3).join(QStringLiteral(" \u00B7 "));
    if (messages.size() > 3)
        text += QStringLiteral(" \u00B7 \u2026");
    return text;
}

} // namespace orvane
