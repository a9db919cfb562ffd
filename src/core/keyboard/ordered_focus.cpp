#include "core/keyboard/ordered_focus.h"

#include "core/keyboard/focus_section.h"
#include "core/keyboard/focus_traversal.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

constexpr char parkedProperty[] = "orvaneParkedTabStop";

// A stop keeps its place while it is hidden, disabled or parked for now, and so does a control taken by a
// click only, which a list makes its Tab stop when the arrows reach it (the sidebar's entries): ordering
// only the stops Tab reaches at this moment would move the others out of their places (a button enabled
// later would then be passed over, or reached from the wrong neighbour; the entry the arrows moved to
// would be reached after the controls below the list).
bool holdsTabPlace(const QWidget *w)
{
    return !w->focusProxy() && (w->focusPolicy() != Qt::NoFocus || w->property(parkedProperty).toBool());
}

} // namespace

OrderedFocus::OrderedFocus(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    wrapChild(this, child);
}

void OrderedFocus::setParked(QWidget *stop, bool parked)
{
    stop->setProperty(parkedProperty, parked);
}

void OrderedFocus::applyIn(QWidget *window)
{
    if (!window)
        return;
    const auto groups = window->findChildren<OrderedFocus *>();
    for (auto *group : groups)
        group->apply();
    if (auto *self = qobject_cast<OrderedFocus *>(window))
        self->apply();
}

double OrderedFocus::orderOf(const QWidget *stop) const
{
    for (auto *p = stop->parentWidget(); p && p != this; p = p->parentWidget()) {
        if (qobject_cast<const OrderedFocus *>(p))
            break; // a nested group orders its own stops
        if (auto *section = qobject_cast<const FocusSection *>(p))
            return section->order();
    }
    return std::numeric_limits<double>::infinity();
}

QList<QWidget *> OrderedFocus::sorted(QList<QWidget *> stops) const
{
    std::stable_sort(stops.begin(), stops.end(),
                     [this](const QWidget *a, const QWidget *b) { return orderOf(a) < orderOf(b); });
    return stops;
}

void OrderedFocus::apply()
{
    // The group's stops in the present chain order, and the controls that hand their focus to one inside
    // them (a date field to its text box).
    QList<QWidget *> stops;
    QList<QWidget *> handing;
    QSet<QWidget *> seen;
    auto *top = window();
    for (auto *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || seen.contains(w))
            continue;
        seen.insert(w);
        if (holdsTabPlace(w))
            stops << w;
        else if (w->focusProxy() && w->isAncestorOf(w->focusProxy()))
            handing << w;
    }
    if (stops.size() >= 2) {
        const auto wanted = sorted(stops);
        // The chain is a ring: compare from the group's first stop.
        auto rotated = stops;
        if (const auto at = rotated.indexOf(wanted.first()); at > 0)
            std::rotate(rotated.begin(), rotated.begin() + at, rotated.end());
        if (wanted != rotated) {
            for (qsizetype i = 1; i < wanted.size(); ++i)
                QWidget::setTabOrder(wanted.at(i - 1), wanted.at(i));
        }
    }
    // Tab stops at such a control where it stands in the chain and goes on from the control inside: left
    // behind where the stops were moved from, it would take Tab there and pass over the stops before it.
    // Setting its proxy again puts it right before the control inside.
    for (auto it = handing.crbegin(); it != handing.crend(); ++it) {
        QWidget *inside = (*it)->focusProxy();
        if ((*it)->nextInFocusChain() != inside)
            (*it)->setFocusProxy(inside);
    }
}

void OrderedFocus::arrange(QList<QWidget *> &stops, QWidget *window)
{
    auto groups = window->findChildren<OrderedFocus *>();
    if (auto *self = qobject_cast<OrderedFocus *>(window))
        groups.prepend(self);
    for (auto *group : groups) {
        QList<qsizetype> places;
        QList<QWidget *> members;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            if (group->isAncestorOf(stops.at(i))) {
                places << i;
                members << stops.at(i);
            }
        }
        const auto wanted = group->sorted(members);
        for (qsizetype i = 0; i < places.size(); ++i)
            stops[places.at(i)] = wanted.at(i);
    }
}

} // namespace orvane

#include "moc_ordered_focus.cpp"
