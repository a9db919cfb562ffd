#pragma once

#include "shared/shimmer.h"

#include <QList>

namespace orvane {

// The placeholder of a list that is loading: as many rows as fit 64 high, between 2 and 8, under one shimmer.
class SkeletonList : public Shimmer
{
    Q_OBJECT

public:
    explicit SkeletonList(QWidget *parent = nullptr);

    int visibleRows() const;
    static int rowsFor(int height);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_rows;
};

} // namespace orvane
