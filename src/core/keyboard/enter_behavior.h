#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// What Enter does in fields, as the user chose it; stored by member name.
enum class EnterBehavior { contextAware, nextField, tab, off };

QString enterBehaviorName(EnterBehavior behavior);
QString enterBehaviorLabel(EnterBehavior behavior);
QString enterBehaviorDescription(EnterBehavior behavior);
std::optional<EnterBehavior> enterBehaviorByName(const QString &name);
const QList<EnterBehavior> &allEnterBehaviors();

} // namespace orvane
