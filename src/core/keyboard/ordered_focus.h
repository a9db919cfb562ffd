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

private:
    double orderOf(const QWidget *stop) const;
    QList<QWidget *> sorted(QList<QWidget *> stops) const;
};

} // namespace orvane
