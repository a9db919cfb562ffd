#pragma once

#include "shared/bound_holder.h"
#include "shared/notices.h"

#include <QWidget>

class QDialog;
class QProgressBar;
class QVBoxLayout;

namespace orvane {

// What the integration screens and dialogs do with the holder they show.

// Gives `dialog` the window title `title`, repeated as a heading at the top of its column; returns the
// column.
QVBoxLayout *headedColumn(QDialog *dialog, const QString &title);
// A thin bar that runs while the holder is busy; shown and hidden with the state.
QProgressBar *busyBar(QWidget *parent);

// Binds `view` to `holder`, draws the holder's state at once and starts its load.
template<typename View, typename Holder, typename State>
void bindAndLoad(View *view, BoundHolder<Holder> &holder, void (View::*render)(const State &))
{
    holder.bind(view, render);
    (view->*render)(holder->state());
    auto task = holder->load();
    Q_UNUSED(task);
}

// Shows the outcome of the holder's last action once, when its revision moved past `shownRevision`: the
// error, else the message of a state that has one.
template<typename State>
void showOutcomeOnce(QWidget *over, int &shownRevision, const State &state)
{
    if (state.revision == shownRevision)
        return;
    shownRevision = state.revision;
    if (state.error) {
        showError(over, *state.error);
    } else if constexpr (requires { state.message; }) {
        if (state.message)
            showSuccess(over, *state.message);
    }
}

} // namespace orvane
