#pragma once

#include <QTableView>

namespace orvane {

// A table at least as wide as its space that scrolls sideways when its columns need more.
class FullWidthTable : public QTableView
{
    Q_OBJECT

public:
    explicit FullWidthTable(QWidget *parent = nullptr);
};

} // namespace orvane
