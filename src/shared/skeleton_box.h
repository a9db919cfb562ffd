#pragma once

#include <QWidget>

#include <optional>

namespace orvane {

// A placeholder block: a circle as wide as it is high, or a rectangle with corners of radius 6. White, or
// the moving band of the Shimmer it stands in.
class SkeletonBox : public QWidget
{
    Q_OBJECT

public:
    SkeletonBox(std::optional<int> width, int height, bool circle = false, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_circle;
};

} // namespace orvane
