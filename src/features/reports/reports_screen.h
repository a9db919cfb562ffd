#pragma once

#include <QWidget>

namespace orvane {

// The resting page of the reports: where to find them.
class ReportsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ReportsScreen(QWidget *parent = nullptr);
};

} // namespace orvane
