/*
 * Shows the sync state as a coloured strip. The constructor builds the widgets and listens to the
 * shared cubit, and each change runs render, which takes visibility, message and colour from the
 * sync_texts helpers. paintEvent only fills the strip with m_color, so a change of colour needs
 * update() to be seen.
 */
#include "features/sync/sync_banner.h"

#include "core/sync_cubit.h"
#include "features/sync/sync_texts.h"
#include "shared/app_icons.h"
#include "shared/badge_tone.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/reduce_motion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

namespace orvane {

SyncBanner::SyncBanner(std::shared_ptr<SyncCubit> cubit, std::function<void()> onDetails, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("syncBanner"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(10);
    m_icon = new QLabel(this);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_sync = new QPushButton(QStringLiteral("Sync now"), this);
    AppButtons::apply(m_sync, AppButtons::Style::text);
    m_details = new QPushButton(QStringLiteral("Details"), this);
    AppButtons::apply(m_details, AppButtons::Style::text);
    layout->addWidget(m_icon);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_sync);
    layout->addWidget(m_details);

    connect(m_sync, &QPushButton::clicked, this, [this] {
        if (m_cubit) {
            // The task is not awaited; a running sync shows up through state.syncing in render.
            auto task = m_cubit->sync();
            Q_UNUSED(task);
        }
    });
    connect(m_details, &QPushButton::clicked, this, [onDetails = std::move(onDetails)] {
        if (onDetails)
            onDetails();
    });
    // Without a cubit the strip draws a default state once and its sync button does nothing.
    if (m_cubit) {
        connect(m_cubit.get(), &HolderBase::changed, this, [this] { render(m_cubit->state()); });
        render(m_cubit->state());
    } else {
        render(SyncState {});
    }
}

QString SyncBanner::message() const
{
    return m_message->text();
}

void SyncBanner::render(const SyncState &state)
{
    setVisible(bannerShown(state));
    const QString icon = state.online ? QStringLiteral("sync_problem") : QStringLiteral("cloud_off");
    // The pixmap is rebuilt only when the name changes. The colour hangs on the same online flag
    // as the name, so comparing the name covers both.
    if (icon != m_iconName) {
        m_iconName = icon;
        const QColor color = state.online ? badgeText(BadgeTone::danger) : AppColors::alarm();
        m_icon->setPixmap(AppIcons::named(icon, color).pixmap(18, 18));
    }
    m_message->setText(bannerMessage(state));
    m_sync->setText(state.syncing ? QStringLiteral("Syncing\u2026") : QStringLiteral("Sync now"));
    m_sync->setEnabled(!state.syncing);

    const QColor target = bannerColor(state);
    if (target == m_color)
        return;
    // m_color is invalid until the first render, so the first colour is set at once instead of
    // fading from nothing. Reduced motion takes the same path.
    if (!m_color.isValid() || reduceMotion(this)) {
        m_color = target;
        update();
        return;
    }
    auto *fade = new QVariantAnimation(this);
    fade->setDuration(200);
    fade->setStartValue(m_color);
    fade->setEndValue(target);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_color = v.value<QColor>();
        update();
    });
    // DeleteWhenStopped frees the animation at its end; otherwise each fade would stay a child of
    // the banner until the banner goes.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_color = target;
}

void SyncBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

} // namespace orvane

#include "moc_sync_banner.cpp"
