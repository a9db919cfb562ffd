#pragma once

#include "shared/skeleton_list.h"

namespace orvane {

// What a screen shows while it loads: the skeleton list.
class LoadingView : public SkeletonList
{
    Q_OBJECT

public:
    explicit LoadingView(QWidget *parent = nullptr);
};

} // namespace orvane
