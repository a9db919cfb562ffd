#pragma once

#include <QWidget>

namespace orvane {

// A part of a form that Enter navigation never stops in (Tab still does).
class SkipOnEnter : public QWidget
{
    Q_OBJECT

public:
    explicit SkipOnEnter(QWidget *child = nullptr, QWidget *parent = nullptr);

    static bool isInside(const QWidget *widget);
};

} // namespace orvane
