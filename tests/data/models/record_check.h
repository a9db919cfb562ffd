#pragma once

#include "data/models/json_reader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace orvane::test {

// A JSON object from text; the test fails at once when the text is not an object.
inline QJsonObject jsonObject(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_TRUE(doc.isObject()) << error.errorString().toStdString();
    return doc.object();
}

inline QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

inline QJsonObject without(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

// The key path a failed read names, or "(read)" when the read succeeded.
template<typename T>
QString failurePath(const QJsonObject &json)
{
    try {
        T::fromJson(json);
    } catch (const JsonReadError &e) {
        return e.path();
    }
    return QStringLiteral("(read)");
}

// Every key in `keys` is required: the read fails naming it when it is missing and when it is null.
template<typename T>
void expectRequired(const QJsonObject &full, const QStringList &keys)
{
    ASSERT_EQ(failurePath<T>(full), QStringLiteral("(read)"));
    for (const QString &key : keys) {
        EXPECT_EQ(failurePath<T>(without(full, key)), key) << "missing " << key.toStdString();
        EXPECT_EQ(failurePath<T>(with(full, key, QJsonValue::Null)), key) << "null " << key.toStdString();
    }
}

// Each key, given a value of the wrong JSON kind, fails the read naming that key.
template<typename T>
void expectWrongTypeFails(const QJsonObject &full, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QJsonValue wrong = full.value(key).isString() ? QJsonValue(7) : QJsonValue(QStringLiteral("x"));
        EXPECT_EQ(failurePath<T>(with(full, key, wrong)), key) << "wrong type of " << key.toStdString();
    }
}

} // namespace orvane::test
