/*
 * Checks the values a request or a stored record carries and refuses the first one that breaks a
 * rule. Refusals leave as exceptions, so a function that returns has accepted its input and
 * callers need no result to test. checkFields walks a record by a list of rules and calls itself
 * for lists of objects, using businessDay for dates. The quantity, worked-out figure and size
 * checks stand alone and keep no state.
 */
#include "books/record_checks.h"

#include "books/books_refusal.h"
#include "store/collection_defs.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace orvane::devserver {

namespace {

// Must not return: the checks below go on to use the value as if the refusal had ended the call.
[[noreturn]] void refuseField(const QString &name, const QString &what)
{
    refuseBooks(name + QLatin1Char(' ') + what);
}

} // namespace

double requireQuantity(const QJsonValue &value)
{
    // Written as "not greater than" so that NaN, which compares false with everything, is refused
    // too. A quantity sent as text is refused here as well.
    if (!value.isDouble() || !(value.toDouble() > 0))
        refuseBooks(QStringLiteral("Quantity must be greater than 0."));
    // Catches what is positive but too small: 0.0005 passes the check above and stops here.
    if (value.toDouble() < kLeastQuantity)
        refuseBooks(QStringLiteral("Quantity must be at least 0.001."));
    return value.toDouble();
}

QDate businessDay(const QString &text)
{
    // The length comes first, since the indexing after it relies on ten characters being there.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    // Each digit is checked because toInt also accepts a sign: "2024-+1-05" would otherwise read
    // as 5 January.
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return {};
    }
    // QDate itself turns a day that does not exist into an invalid date, as for "2023-02-29".
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

QDate requireBusinessDay(const QString &field, const QJsonValue &value)
{
    const QDate day = value.isString() ? businessDay(value.toString()) : QDate();
    if (!day.isValid())
        refuseField(field, QStringLiteral("must be a date (yyyy-MM-dd)."));
    return day;
}

void requireWorkedOut(const QJsonObject &stored, const QJsonObject &worked,
                      std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        // A key absent on either side counts as 0. With 100.00 kept, 100.004 worked out passes,
        // while 100.01 is refused.
        const double kept = stored.value(QLatin1String(key)).toDouble();
        const double due = worked.value(QLatin1String(key)).toDouble();
        if (std::abs(kept - due) > 0.005)
            refuseBooks(QLatin1String(key) + QStringLiteral(" is ") + QString::number(kept, 'f', 2)
                        + QStringLiteral(" where the lines come to ") + QString::number(due, 'f', 2)
                        + QLatin1Char('.'));
    }
}

// Looks only at the keys the rules list: other keys pass unseen, and an absent or null field is
// accepted, so a required field needs its own check elsewhere.
void checkFields(const QList<FieldRule> &rules, const QJsonObject &record, const QString &prefix)
{
    using Kind = FieldRule::Kind;
    for (const FieldRule &rule : rules) {
        const QJsonValue value = record.value(rule.key);
        if (value.isUndefined() || value.isNull())
            continue;
        const QString name = prefix + rule.key;
        switch (rule.kind) {
        case Kind::Text:
            if (!value.isString())
                refuseField(name, QStringLiteral("must be text."));
            if (value.toString().size() > rule.maxLength)
                refuseField(name, QStringLiteral("is too long (at most %1 characters).").arg(rule.maxLength));
            break;
        case Kind::Number:
        case Kind::Integer: {
            if (!value.isDouble())
                refuseField(name, QStringLiteral("must be a number."));
            const double figure = value.toDouble();
            if (!std::isfinite(figure))
                refuseField(name, QStringLiteral("is out of range."));
            // Only a rule that allows no negatives gets this wording. With a minimum of -100, a
            // figure of -150 falls through to the range check.
            if (figure < 0 && rule.minimum >= 0)
                refuseField(name, QStringLiteral("cannot be negative."));
            if (figure < rule.minimum || figure > rule.maximum)
                refuseField(name, QStringLiteral("is out of range."));
            // Compares the value, not how it was written: 2.0 passes and 2.5 does not.
            if (rule.kind == Kind::Integer && figure != std::trunc(figure))
                refuseField(name, QStringLiteral("must be a whole number."));
            break;
        }
        case Kind::Flag:
            if (!value.isBool())
                refuseField(name, QStringLiteral("must be true or false."));
            break;
        case Kind::Date: {
            // The empty text stands for no date.
            if (!value.isString()
                || (!value.toString().isEmpty() && !businessDay(value.toString()).isValid()))
                refuseField(name, QStringLiteral("must be a date (yyyy-MM-dd)."));
            break;
        }
        case Kind::Choice:
            if (!value.isString() || !rule.choices.contains(value.toString()))
                refuseField(name,
                            QStringLiteral("must be one of: ") + rule.choices.join(QStringLiteral(", "))
                                + QLatin1Char('.'));
            break;
        case Kind::List: {
            if (!value.isArray())
                refuseField(name, QStringLiteral("must be a list."));
            // Without rules for its elements a list may hold anything.
            if (rule.items.isEmpty())
                break;
            const QJsonArray elements = value.toArray();
            for (qsizetype i = 0; i < elements.size(); ++i) {
                // The index goes into the name, so a fault in the third line's quantity is
                // reported as "lines[2].quantity".
                const QString element = name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
                if (!elements[i].isObject())
                    refuseField(element, QStringLiteral("must be an object."));
                checkFields(rule.items, elements[i].toObject(), element + QLatin1Char('.'));
            }
            break;
        }
        }
    }
}

void checkRecordSize(const QJsonObject &record)
{
    // Measured in the compact form, so indentation in the request does not count against the
    // limit.
    checkRecordSize(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void checkRecordSize(const QByteArray &json)
{
    // A record of exactly 1,048,576 bytes is still accepted. Thrown directly so that it carries
    // the TooLarge reason.
    if (json.size() > kMaxRecordBytes)
        throw BooksRefusal(BooksRefusal::Reason::TooLarge,
                           QStringLiteral("That record is too large (at most 1 MB)."));
}

} // namespace orvane::devserver
