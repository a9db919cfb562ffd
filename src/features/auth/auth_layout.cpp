/*
 * Builds the frame around the sign-in forms and the error banner they use. The constructor puts a
 * brand panel and a scrolling form column side by side, and resizeEvent then shows or hides the
 * panel by width. The banner is a separate widget that its caller places, fills and shows.
 */
#include "features/auth/auth_layout.h"

#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

AuthLayout::AuthLayout(const QString &title, const QString &subtitle, QWidget *form, QWidget *parent)
    : QWidget(parent)
{
    m_brand = new QWidget(this);
    m_brand->setObjectName(QStringLiteral("brandPanel"));
    // Without this a plain child widget would not paint the Window colour that is set in its
    // palette below.
    m_brand->setAutoFillBackground(true);
    // The colours are set inside the function so that they can be applied again when the theme
    // changes. It starts from the panel's current palette and replaces just the two roles.
    followTheme(m_brand, [brandPanel = m_brand] {
        QPalette brandPalette = brandPanel->palette();
        brandPalette.setColor(QPalette::Window, AppColors::primary());
        brandPalette.setColor(QPalette::WindowText, Qt::white);
        brandPanel->setPalette(brandPalette);
    });
    auto *brand = new QVBoxLayout(m_brand);
    brand->setContentsMargins(48, 48, 48, 48);
    brand->addStretch();
    auto *icon = new QLabel(m_brand);
    icon->setObjectName(QStringLiteral("brandLogo"));
    icon->setPixmap(AppIcons::logo(Qt::white).pixmap(56, 56));
    auto *product = new QLabel(QStringLiteral("Orvane"), m_brand);
    AppText::setRole(product, AppText::Role::inverse);
    QFont productFont = product->font();
    productFont.setPixelSize(42);
    productFont.setBold(true);
    product->setFont(productFont);
    auto *tagline = new QLabel(
        QStringLiteral("Invoices, parties, stock and payments for your business — in one place."), m_brand);
    tagline->setWordWrap(true);
    AppText::setRole(tagline, AppText::Role::inverseSoft);
    brand->addWidget(icon);
    brand->addWidget(product);
    brand->addWidget(tagline);
    brand->addStretch();

    auto *column = new QWidget;
    column->setMaximumWidth(460);
    auto *v = new QVBoxLayout(column);
    auto *heading = new QLabel(title, column);
    heading->setObjectName(QStringLiteral("authTitle"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(24);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto *sub = new QLabel(subtitle, column);
    sub->setWordWrap(true);
    AppText::setRole(sub, AppText::Role::muted);
    v->addWidget(heading);
    v->addWidget(sub);
    v->addSpacing(16);
    v->addWidget(form);

    auto *holder = new QWidget;
    auto *centre = new QVBoxLayout(holder);
    // Centred by stretches on both sides rather than by an alignment: an aligned widget is given the height its
    // lines take at the full width, so text that wraps in the narrower column would be cut.
    auto *middle = new QHBoxLayout;
    middle->addStretch();
    middle->addWidget(column);
    middle->addStretch();
    centre->addStretch();
    centre->addLayout(middle);
    centre->addStretch();
    auto *scroll = new QScrollArea(this);
    // Lets the holder grow to the size of the viewport, which gives the stretches around the
    // column room to centre it. Otherwise the holder would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal stretch factors split the width in halves. A hidden widget takes no space in the
    // layout, so the form gets the full width when the panel is hidden.
    row->addWidget(m_brand, 1);
    row->addWidget(scroll, 1);
    // Starts hidden; the first resize event decides whether the panel fits.
    m_brand->setVisible(false);
}

bool AuthLayout::brandShown() const
{
    // Asks whether the panel itself was hidden, not whether it is on screen: isVisible would also
    // be false while the window is not yet shown.
    return !m_brand->isHidden();
}

void AuthLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Uses the width of the whole frame, which hiding the panel does not change as the panel's own
    // width would. At 900 the panel is shown, at 899 it is hidden.
    m_brand->setVisible(event->size().width() >= 900);
}

QLabel *makeAuthErrorBanner(QWidget *parent)
{
    auto *banner = new QLabel(parent);
    banner->setObjectName(QStringLiteral("authErrorBanner"));
    banner->setWordWrap(true);
    AppSurface::set(banner, AppSurface::Kind::errorBanner);
    // Whole lines: the banner grows in height instead of cutting its text.
    banner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The message is shown literally, so characters such as "<" in it are not taken as markup.
    banner->setTextFormat(Qt::PlainText);
    banner->hide();
    return banner;
}

} // namespace orvane

#include "moc_auth_layout.cpp"
