/*
 * Builds a popup list of options by calling the given text functions once per index, in order,
 * during construction. The strings are not asked for again, so an owner whose options change has
 * to build a new widget. A row's position in the list is its option's index, and clicks,
 * highlighting and the current row all rely on that. The list never takes the focus, so typing can
 * stay in the field while its owner moves the highlight through setHighlighted().
 */
#include "shared/autocomplete_options.h"

#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

AutocompleteOptions::AutocompleteOptions(int maxWidth, int count, std::function<void(int)> onSelected,
                                         Text title, Text subtitle, Text endText, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("autocompleteOptions"));
    setMaximumWidth(maxWidth);
    setMaximumHeight(260);
    AppSurface::set(this, AppSurface::Kind::popup);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 128));
    setGraphicsEffect(shadow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    AppSurface::set(m_list, AppSurface::Kind::pickList);
    for (int i = 0; i < count; ++i) {
        auto *item = new QListWidgetItem(m_list);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 4, 12, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        // An empty title function gives a blank label, whereas an empty subtitle or end text
        // function adds no label at all.
        auto *t = new QLabel(title ? title(i) : QString(), row);
        t->setTextFormat(Qt::PlainText);
        texts->addWidget(t);
        if (subtitle) {
            auto *s = new QLabel(subtitle(i), row);
            AppText::setRoles(s, {AppText::Role::muted, AppText::Role::caption});
            texts->addWidget(s);
        }
        h->addLayout(texts, 1);
        if (endText)
            h->addWidget(new QLabel(endText(i), row));
        // A list item doesn't measure the widget placed on it, so the height is copied from the
        // row once its labels are in.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this,
            [this, onSelected = std::move(onSelected)](QListWidgetItem *item) {
                if (onSelected)
                    onSelected(m_list->row(item));
            });
}

void AutocompleteOptions::setHighlighted(int index)
{
    // An index outside the list leaves the earlier highlight as it is: with 3 options, 0 to 2 are
    // accepted.
    if (index < 0 || index >= m_list->count())
        return;
    m_list->setCurrentRow(index);
    // After the frame is drawn, so that the rows have their places.
    QTimer::singleShot(0, this, [this, index] {
        // The count is checked again because this runs on a later turn of the event loop; with
        // `this` as context, the call is dropped if the widget has gone by then.
        if (index < m_list->count())
            m_list->scrollToItem(m_list->item(index), QAbstractItemView::EnsureVisible);
    });
}

int AutocompleteOptions::highlighted() const
{
    return m_list->currentRow();
}

} // namespace orvane

#include "moc_autocomplete_options.cpp"
