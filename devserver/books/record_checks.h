#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>

namespace orvane::devserver {

struct FieldRule;

// The largest record the service keeps, as compact JSON (files, whose bytes travel inside, have their own
// limit).
constexpr qsizetype kMaxRecordBytes = 1024 * 1024;
// The least quantity a document or expense line may carry: three decimals, as quantities are shown.
constexpr double kLeastQuantity = 0.001;

// The quantity a stock movement names: refuses anything but a number of at least kLeastQuantity.
double requireQuantity(const QJsonValue &value);

// The calendar day `text` names when it is written exactly "yyyy-MM-dd" (ASCII digits, "-" between them) and
// that day exists; otherwise an invalid date. Other spellings ("2024/02/01", "2024.02.01") are not dates
// here.
QDate businessDay(const QString &text);
// The same for a date a request names: refuses, naming `field`, anything but such a day.
QDate requireBusinessDay(const QString &field, const QJsonValue &value);

// Refuses, naming the field, a known field of `record` that is of the wrong kind, too long, out of
// range or not one of its allowed values. `prefix` goes before the names ("lines[2].").
void checkFields(const QList<FieldRule> &rules, const QJsonObject &record, const QString &prefix = {});

// Refuses a stored record whose figures under `keys` differ by more than half a paisa from those
// `worked`, the same record worked out again from its lines, gives; the message names the first such figure.
void requireWorkedOut(const QJsonObject &stored, const QJsonObject &worked,
                      std::initializer_list<const char *> keys);

// Refuses (too large) a record larger than kMaxRecordBytes.
void checkRecordSize(const QJsonObject &record);
// The same for a record already written out as compact JSON.
void checkRecordSize(const QByteArray &json);

} // namespace orvane::devserver
