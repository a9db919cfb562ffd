#pragma once

#include <QWidget>

namespace orvane {

// A traversal group placed at position `order` in the enclosing OrderedFocus.
class FocusSection : public QWidget
{
    Q_OBJECT

public:
    explicit FocusSection(double order, QWidget *child = nullptr, QWidget *parent = nullptr);

    double order() const { return m_order; }

private:
    double m_order;
};

} // namespace orvane
