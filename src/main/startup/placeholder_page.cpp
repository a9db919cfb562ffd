#include "main/startup/placeholder_page.h"

#include "shared/design/app_text.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvane {

PlaceholderPage::PlaceholderPage(const QString &screen, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(screen, this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    QFont f = title->font();
    f.setPixelSize(21);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto *note = new QLabel(QStringLiteral("This screen is not available in this version yet."), this);
    note->setAlignment(Qt::AlignCenter);
    AppText::setRole(note, AppText::Role::muted);
    // Equal stretches above and below keep the two labels in the middle of the height.
    v->addStretch();
    v->addWidget(title);
    v->addWidget(note);
    v->addStretch();
}

QWidget *makeSplashPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("splashPage"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QProgressBar(page);
    // A minimum and maximum of 0 put the bar in Qt's busy state, which needs no progress value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    v->addWidget(bar);
    // Takes the remaining height, so the bar stays at the top edge.
    v->addStretch();
    return page;
}

} // namespace orvane

#include "moc_placeholder_page.cpp"
