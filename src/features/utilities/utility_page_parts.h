#pragma once

#include "core/change_bus.h"

#include <QString>

#include <functional>
#include <memory>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace orvane {

class StateSwitcher;

// The pieces the utility screens are built from, so that they look and behave alike.

// A white, rounded card with a bold heading; `column` receives the card's layout, below the heading.
QFrame *utilityCard(const QString &objectName, const QString &title, QVBoxLayout *&column);

// The column of a page with its big title at the top.
QVBoxLayout *utilityColumn(QWidget *page, const QString &title, int spacing);

// `page` in a frameless scroll area that gives it the whole width.
QWidget *inScroll(QWidget *page);

// Gives `target` the focus each time `page` is shown, unless the focus is already inside the page.
void focusOnShow(QWidget *page, QWidget *target);

// Shows the loading view, or the failure view with a Retry that calls `retry`, for a load that is not done;
// the failure view is made again only when the status changed (`changed`). Answers true when the load
// succeeded and the content is the caller's to show.
bool showLoadPhase(StateSwitcher &switcher, LoadStatus status, bool changed, const QString &error,
                   const std::function<void()> &retry);

// A Retry that runs `method` of the holder while the holder lives; the request's task is not awaited.
template<class Holder, class Task>
std::function<void()> retryWith(const std::shared_ptr<Holder> &holder, Task (Holder::*method)())
{
    std::weak_ptr<Holder> weak = holder;
    return [weak, method] {
        if (auto h = weak.lock()) {
            auto task = ((*h).*method)();
            Q_UNUSED(task);
        }
    };
}

} // namespace orvane
