#pragma once

#include <QWidget>

#include <functional>

class QCompleter;

namespace orvane {

// Wraps one field with a suggestion list (a party or item picker). Enter stays with the field; when the user
// picks a suggestion, focus moves on to the next field unless Enter navigation is off.
class PickOnEnter : public QWidget
{
    Q_OBJECT

public:
    explicit PickOnEnter(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Called by a suggestion list when the user picks a suggestion: runs `pick`, which applies the choice,
    // then moves focus on after the next frame. `context` is a widget of the field.
    static void submit(QWidget *context, const std::function<void()> &pick);

    // A pick through this completer counts as a submit.
    void watchCompleter(QCompleter *completer);

    bool hasFocusInside() const;
};

} // namespace orvane
