/*
 * Wraps a screen and puts the focus in its first typing box. The first show and a later change of
 * the refocus key both go through `schedule`, which checks the mode and defers the work to `run`.
 * `run` looks at the focus and the boxes afresh, as both may have changed during the wait.
 */
#include "core/keyboard/focus_first_field.h"

#include "core/keyboard/focus_keeper.h"

#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_prefs_cubit.h"

#include <QApplication>

namespace orvane {

FocusFirstField::FocusFirstField(KeyboardPrefsCubit *prefs, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_prefs(prefs)
{
    setObjectName(QStringLiteral("FocusFirstField"));
    // A page: a focus kept through a rebuild stays inside it.
    FocusKeeper::markBound(this);
    wrapChild(this, child);
}

void FocusFirstField::setRefocusKey(const std::optional<QString> &key)
{
    if (key == m_refocusKey)
        return;
    m_refocusKey = key;
    // Before the first show the key is only stored; that show schedules a run anyway.
    if (m_shown)
        schedule(true);
}

void FocusFirstField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    auto *chosen = window()->focusWidget();
    // Null when the window's focus lies outside this widget, so `run` then has no choice to
    // respect.
    m_focusAtShow = chosen && isAncestorOf(chosen) ? chosen : nullptr;
    schedule(false);
}

void FocusFirstField::schedule(bool fromKeyChange)
{
    if (!m_prefs || m_prefs->state().mode == KeyboardMode::standard)
        return;
    afterNextFrame(this, [this, fromKeyChange] { run(fromKeyChange); });
}

void FocusFirstField::run(bool fromKeyChange)
{
    // The screen may have been hidden again while the run was waiting.
    if (!isVisible())
        return;
    auto *focus = QApplication::focusWidget();
    const bool inside = focus && isAncestorOf(focus);
    // Only the focus noted at show is kept; another one inside, or any after a key change, gives
    // way to the first box.
    if (inside && !fromKeyChange && focus == m_focusAtShow)
        return;
    QList<QWidget *> targets;
    const auto children = findChildren<QWidget *>();
    for (auto *w : children) {
        if (isTypingTarget(w))
            targets << w;
    }
    if (targets.isEmpty())
        return;
    sortInReadingOrder(targets, this);
    targets.first()->setFocus(Qt::OtherFocusReason);
}

} // namespace orvane

#include "moc_focus_first_field.cpp"
