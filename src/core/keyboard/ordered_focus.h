#pragma once

#include <QWidget>

namespace orvane {

// A traversal group: inside it, Tab visits the FocusSections by increasing order (stops in no section come
// last), each section's stops in the window's Tab order.
class OrderedFocus : public QWidget
{
    Q_OBJECT

public:
    explicit OrderedFocus(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Brings the Tab order of every ordered group in the window up to date with its sections.
    static void applyIn(QWidget *window);
    void apply();
    // Puts the group's stops among `stops` (a window's stops in chain order) into section order, in the
    // places the group's stops take.
    static void arrange(QList<QWidget *> &stops, QWidget *window);
    // Marks a control that a list keeps out of Tab order while another of its rows is the current one: it
    // keeps its place in the order all the same, for when its row is the current one again.
    static void setParked(QWidget *stop, bool parked);

private:
    double orderOf(const QWidget *stop) const;
    QList<QWidget *> sorted(QList<QWidget *> stops) const;
};

} // namespace orvane
