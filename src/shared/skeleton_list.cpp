/*
 * Builds eight placeholder rows once; each resize then shows as many as the new height allows and
 * hides the others instead of making new ones.
 */
#include "shared/skeleton_list.h"

#include "core/keyboard/focus_markers.h"
#include "shared/skeleton_box.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

SkeletonList::SkeletonList(QWidget *parent)
    : Shimmer(nullptr, parent)
{
    setAccessibleName(QStringLiteral("Loading"));
    markLoadingRows(this);
    // The cast relies on the Shimmer constructor, which installs a QVBoxLayout; as no child was
    // passed, it is still empty.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->setSpacing(0);
    // Rows that do not fit are hidden; the list never asks for more height than it is given.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    for (int i = 0; i < 8; ++i) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 12, 16, 12);
        h->setSpacing(0);
        h->addWidget(new SkeletonBox(std::nullopt, 36, true, row));
        h->addSpacing(12);
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(new SkeletonBox(120 + 40 * (i % 3), 14, false, row));
        column->addSpacing(8);
        column->addWidget(new SkeletonBox(i % 2 == 0 ? 200 : 260, 11, false, row));
        h->addLayout(column, 1);
        h->addSpacing(12);
        h->addWidget(new SkeletonBox(64, 14, false, row));
        layout->addWidget(row);
        m_rows.append(row);
    }
    layout->addStretch();
}

// A height of 400 gives 6 rows, 100 gives 1 raised to 2, and 1000 gives 15 cut to 8. A height that
// is zero, negative or unlimited gives 8.
int SkeletonList::rowsFor(int height)
{
    if (height <= 0 || height >= QWIDGETSIZE_MAX)
        return 8;
    return std::clamp(height / 64, 2, 8);
}

int SkeletonList::visibleRows() const
{
    int n = 0;
    // isVisibleTo leaves aside whether the list itself is shown, so rows can be counted before it
    // is on screen.
    for (auto *row : m_rows)
        n += row->isVisibleTo(this) ? 1 : 0;
    return n;
}

void SkeletonList::resizeEvent(QResizeEvent *event)
{
    const int n = rowsFor(event->size().height());
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setVisible(i < n);
    Shimmer::resizeEvent(event);
}

} // namespace orvane

#include "moc_skeleton_list.cpp"
