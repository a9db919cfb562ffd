/*
 * A SkeletonList under its own object name, by which it can be found.
 */
#include "shared/loading_view.h"

namespace orvane {

LoadingView::LoadingView(QWidget *parent)
    : SkeletonList(parent)
{
    setObjectName(QStringLiteral("loadingView"));
}

} // namespace orvane

#include "moc_loading_view.cpp"
