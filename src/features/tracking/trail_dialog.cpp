/*
 * Shows one member's day as a map and a list of points under a date field. Two holders feed it,
 * the trail of the chosen day and the list of zones, and a change in either runs render, which
 * redraws from their current states. Only a day that loaded with points goes on to renderDay,
 * which builds its widgets once and refills them on later changes. Picking a date or pressing
 * retry just starts a load; the answer comes back as a new state.
 */
#include "features/tracking/trail_dialog.h"

#include "data/repositories/location_repository.h"
#include "features/tracking/team_map.h"
#include "features/tracking/team_texts.h"
#include "features/tracking/trail_cubit.h"
#include "shared/app_icons.h"
#include "shared/date_field.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/state_switcher.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

// The distance is rounded to one decimal, so 3.24 gives "3.2 km". A day without visits leaves the
// distance alone, since the separator is put only between parts.
QString summaryText(const DaySummary &summary)
{
    QStringList parts {u"Travelled about "_s + QString::number(summary.distanceKm, 'f', 1) + u" km"_s};
    for (const ZoneVisit &visit : summary.visits)
        parts << visit.zone + u" "_s + clockText(visit.from) + u"–"_s + clockText(visit.to);
    return parts.join(u"  ·  "_s);
}

// Every context other than "sale" and "payment" reads as a check-in, the background "ping"
// included.
QString pointTitle(const TrailPoint &point)
{
    QString what = u"Check-in"_s;
    if (point.context == u"sale"_s)
        what = u"Saved a sale"_s;
    else if (point.context == u"payment"_s)
        what = u"Saved a payment"_s;
    return clockText(point.recordedAt) + u" · "_s + what;
}

// A document reference takes the place of the coordinates. Without one, a point at 12.5, 77.25 in
// the zone Shop reads "12.50000, 77.25000 · in Shop"; a missing or empty zone adds nothing.
QString pointSubtitle(const TrailPoint &point)
{
    QStringList parts;
    if (point.ref && !point.ref->isEmpty())
        parts << *point.ref;
    else
        parts << QString::number(point.latitude, 'f', 5) + u", "_s + QString::number(point.longitude, 'f', 5);
    if (point.zone && !point.zone->isEmpty())
        parts << u"in "_s + *point.zone;
    return parts.join(u" · "_s);
}

// The trail cubit is built from m_deps and m_member, so those two must stay declared before it in
// the class.
TrailDialog::TrailDialog(Deps deps, TeamMemberLocation member, QWidget *parent)
    : QDialog(parent)
    , m_deps(std::move(deps))
    , m_member(std::move(member))
    , m_trail(std::make_shared<TrailCubit>(m_deps.location, m_member.userId,
                                           QDate::currentDate().toString(Qt::ISODate)))
    , m_zones(std::make_shared<ListCubit<Geofence>>([repo = &m_deps.location] { return repo->geofences(); }))
{
    setObjectName(u"trailDialog"_s);
    setWindowTitle(m_member.fullName + u"'s day"_s);
    resize(560, 640);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    m_date = new DateField(u"Date"_s, m_trail->state().date, [this](const QString &date) {
        // The task is dropped without waiting: the coroutine runs on by itself and its result
        // reaches the dialog through render.
        auto task = m_trail->setDay(date);
        Q_UNUSED(task);
    });
    layout->addWidget(m_date);
    m_switcher = new StateSwitcher(this);
    m_switcher->setMinimumHeight(420);
    layout->addWidget(m_switcher, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(u"Close"_s, QDialogButtonBox::RejectRole);
    close->setObjectName(u"close"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Binding comes before the loads below, so that no state they emit is missed, and after the
    // widgets, because render uses the switcher.
    m_trail.bind(this, &TrailDialog::render);
    m_zones.bind(this, &TrailDialog::render);
    render();
    // The cubit's constructor only stores the date, so today has to be chosen once more to load
    // it.
    auto day = m_trail->setDay(m_trail->state().date);
    auto zones = m_zones->load();
    Q_UNUSED(day);
    Q_UNUSED(zones);
    m_date->setFocus();
}

TrailDialog::~TrailDialog() = default;

QString TrailDialog::shownView() const
{
    return m_switcher->key();
}

void TrailDialog::render()
{
    const TrailState &s = m_trail->state();
    switch (s.status) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        // A loading view already on screen is left in place instead of being replaced by a new one
        // on each change.
        if (m_switcher->key() != u"loading"_s)
            m_switcher->show(u"loading"_s, new LoadingView);
        // Clearing m_day tells renderDay that its widgets are no longer the shown view and must be
        // built again.
        m_day = nullptr;
        return;
    case LoadStatus::failure: {
        // The retry callback is handed to another widget, so it holds a guarded pointer and does
        // nothing once the dialog is gone.
        QPointer<TrailDialog> self(this);
        m_switcher->show(u"failure"_s, new ErrorRetry(s.error.value_or(u"Could not load"_s), [self] {
                             if (self) {
                                 auto task = self->m_trail->retry();
                                 Q_UNUSED(task);
                             }
                         }));
        m_day = nullptr;
        return;
    }
    case LoadStatus::success:
        break;
    }
    // This check also protects renderDay, which takes the first and last point and so needs at
    // least one.
    if (s.points.isEmpty()) {
        if (m_switcher->key() != u"empty"_s) {
            auto *empty = new QLabel(u"No locations recorded on this day."_s);
            empty->setAlignment(Qt::AlignCenter);
            m_switcher->show(u"empty"_s, empty);
        }
        m_day = nullptr;
        return;
    }
    renderDay(s);
}

// Runs for changes of the trail and of the zones alike. The frame of map, summary and points box
// is reused while the day view is up, which spares the map from being recreated when the summary
// or the zones arrive after the points.
void TrailDialog::renderDay(const TrailState &s)
{
    if (!m_day || m_switcher->key() != u"day"_s) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_day = new QWidget;
        auto *column = new QVBoxLayout(m_day);
        m_map = new TeamMap(m_deps.map, 240, m_day);
        column->addWidget(m_map);
        m_summary = new QLabel(m_day);
        m_summary->setObjectName(u"summary"_s);
        AppText::setRole(m_summary, AppText::Role::strong);
        m_summary->setWordWrap(true);
        column->addWidget(m_summary);
        m_points = new QWidget(m_day);
        m_pointsLayout = new QVBoxLayout(m_points);
        m_pointsLayout->setContentsMargins(0, 0, 0, 0);
        m_pointsLayout->setSpacing(2);
        column->addWidget(m_points);
        column->addStretch(1);
        scroll->setWidget(m_day);
        m_switcher->show(u"day"_s, scroll);
    }
    QList<GeoPoint> line;
    for (const TrailPoint &p : s.points)
        line << GeoPoint {p.latitude, p.longitude};
    // A day with a single point gets both markers at the same place.
    QList<MapMarker> markers {MapMarker {u"Start"_s, line.first(), false},
                              MapMarker {u"Last"_s, line.last(), true}};
    const ListState<Geofence> &zones = m_zones->state();
    // Until the zones have loaded, or if they fail, the trail is drawn without them; their arrival
    // runs render again and adds them.
    m_map->show(markers, line, zones.status == LoadStatus::success ? zones.items : QList<Geofence>());
    m_summary->setVisible(s.summary.has_value());
    if (s.summary)
        m_summary->setText(summaryText(*s.summary));

    // takeAt passes ownership of the layout item to the caller, and the item does not own its
    // widget, so both are deleted. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_pointsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TrailPoint &point : s.points) {
        auto *row = new QWidget(m_points);
        row->setObjectName(u"point"_s);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 4, 2);
        auto *mark = new QLabel(row);
        // Pings get a small faint ring so that the points recorded with a sale or payment stand
        // out among them.
        const bool ping = point.context == u"ping"_s;
        mark->setPixmap(ping ? AppIcons::named(u"radio_button_unchecked"_s, AppColors::faint()).pixmap(10, 10)
                             : AppIcons::named(u"place"_s, AppColors::primary()).pixmap(20, 20));
        mark->setFixedWidth(24);
        mark->setAlignment(Qt::AlignCenter);
        h->addWidget(mark);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(pointTitle(point), row);
        auto *subtitle = new QLabel(pointSubtitle(point), row);
        AppText::setRole(subtitle, AppText::Role::muted);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        h->addLayout(texts, 1);
        auto *open = new QToolButton(row);
        open->setIcon(AppIcons::named(u"place"_s)); // in the accent, followed when it changes
        open->setToolTip(u"Open in maps"_s);
        open->setAccessibleName(u"Open in maps: "_s + title->text());
        open->setAutoRaise(true);
        // The click comes long after this loop, so the handler keeps copies of the coordinates and
        // not a reference to the point.
        const double lat = point.latitude, lon = point.longitude;
        connect(open, &QToolButton::clicked, this,
                [this, lat, lon] { openMapAt(this, m_deps.links, lat, lon); });
        h->addWidget(open);
        m_pointsLayout->addWidget(row);
    }
}

} // namespace orvane

#include "moc_trail_dialog.cpp"
