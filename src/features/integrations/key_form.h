#pragma once

#include "data/models/integrations.h"

#include <QMap>
#include <QString>

#include <optional>

namespace orvane {

// The rules of an integration's key form, apart from its widgets.
namespace key_form {

// The text a field's editor starts with: its value, never a secret.
QString initialText(const IntegrationField &field);
// The choice a drop-down starts with: the value when it is one of the options, else none.
std::optional<QString> initialChoice(const IntegrationField &field);
// The note under a text field: the stored secret's marker, else its help.
std::optional<QString> noteOf(const IntegrationField &field);
// The label: " *" after it when required.
QString labelOf(const IntegrationField &field);
// Whether the field is typed in clear over several lines (the public key, even when secret).
bool isMultiLine(const IntegrationField &field);
// What is wrong with `text` typed into a text field; none when it may be saved. A stored secret may stay
// empty.
std::optional<QString> textProblem(const IntegrationField &field, const QString &text);
// What is wrong with the choice of a drop-down; none when it may be saved.
std::optional<QString> choiceProblem(const IntegrationField &field, const QString &chosen);

// The body map of a save: the text fields as typed (not trimmed), then the choices; an empty secret tells
// the server to keep the one it holds.
QMap<QString, QString> valuesOf(const QList<IntegrationField> &fields, const QMap<QString, QString> &texts,
                                const QMap<QString, QString> &choices);

// The test message's number check: the shared pattern validator over a phone number's characters.
std::optional<QString> testNumberProblem(const QString &text);

} // namespace key_form

} // namespace orvane
