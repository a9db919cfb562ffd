#pragma once

#include "core/keyboard/app_command.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One step of a lesson: its text, then fixed keys ("Tab"), a command whose current key is shown, or
// neither; commands that can be practised carry what pressing the key does.
struct PlaybookStep
{
    QString text;
    QString keys; // fixed keys as labels write them; empty: none
    std::optional<AppCommand> command;
    QString action; // "open quick search"; empty: not practised
    QString done; // "opens quick search"
};

struct PlaybookTopic
{
    QString id;
    QString title;
    QString subtitle;
    QString icon;
    QList<PlaybookStep> steps;
};

// The six topics of the playbook, in order.
const QList<PlaybookTopic> &playbookTopics();
// The topic with this id, or none.
const PlaybookTopic *playbookTopic(const QString &id);

} // namespace orvane
