#include "core/keyboard/ordered_focus.h"

#include "core/keyboard/focus_section.h"
#include "core/keyboard/focus_traversal.h"

#include <QHash>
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
    // The group's stops in the present chain order.
    QList<QWidget *> stops;
    QSet<QWidget *> seen;
    QSet<const QWidget *> handedTo; // boxes a field around them hands its focus to (a date field's text box)
    auto *top = window();
    for (auto *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w))
            continue;
        if (holdsTabPlace(w) && !seen.contains(w)) {
            seen.insert(w);
            stops << w;
        }
        for (QWidget *field = w; field->focusProxy() && field->isAncestorOf(field->focusProxy());) {
            field = field->focusProxy();
            handedTo.insert(field);
        }
    }
    if (stops.size() < 2)
        return;
    const auto wanted = sorted(stops);
    // The chain is a ring: places are counted from the group's first stop.
    QHash<const QWidget *, qsizetype> chainPlace;
    for (qsizetype i = 0; i < stops.size(); ++i)
        chainPlace.insert(stops.at(i), i);
    const auto first = chainPlace.value(wanted.first());
    QList<qsizetype> place;
    for (QWidget *w : wanted)
        place << (chainPlace.value(w) - first + stops.size()) % stops.size();
    // A run of stops already in order stays where it is, and each other stop is put after the one before
    // it, so the controls that are no stops (the labels and fields around the boxes) stay beside the stops
    // they belong to. Tab reaches a field that hands its focus to a box inside it (a date field) where the
    // field stands in the chain: moving the box alone would leave the field behind, reached there and
    // passing over the stops before it. So the run kept is the one with the most of those boxes, then the
    // longest; the first stop, at place 0, starts it.
    const qsizetype count = wanted.size();
    QList<qsizetype> weight;
    for (QWidget *w : wanted)
        weight << (handedTo.contains(w) ? count + 1 : 1);
    QList<qsizetype> best(count, 0);
    QList<qsizetype> previous(count, 0);
    best[0] = weight.at(0);
    qsizetype end = 0;
    for (qsizetype i = 1; i < count; ++i) {
        best[i] = best.at(0) + weight.at(i);
        for (qsizetype j = 1; j < i; ++j) {
            if (place.at(j) < place.at(i) && best.at(j) + weight.at(i) > best.at(i)) {
                best[i] = best.at(j) + weight.at(i);
                previous[i] = j;
            }
        }
        if (best.at(i) > best.at(end))
            end = i;
    }
    QSet<qsizetype> kept {0};
    for (qsizetype i = end; i > 0; i = previous.at(i))
        kept.insert(i);
    for (qsizetype i = 1; i < wanted.size(); ++i) {
        if (!kept.contains(i))
            QWidget::setTabOrder(wanted.at(i - 1), wanted.at(i));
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
