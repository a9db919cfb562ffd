/*
 * Shows the members' latest positions and the firm's zones on one map, with a list of the members
 * below it. Members and zones have separate holders that load independently; a change in either
 * calls render, which redraws the map and the zone count from what both hold at that moment. The
 * rows follow the members' holder alone. The refresh button reloads only the members, and closing
 * the zones dialog does the same. The row buttons open a member's trail or hand the position to
 * the web map.
 */
#include "features/tracking/team_locations_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "data/repositories/location_repository.h"
#include "features/tracking/team_map.h"
#include "features/tracking/team_texts.h"
#include "features/tracking/trail_dialog.h"
#include "features/tracking/zones_dialog.h"
#include "platform/url_opener.h"
#include "session/roles.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/empty_state.h"
#include "shared/list_cubit_view.h"
#include "shared/list_row.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/rows_card.h"
#include "shared/titled_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QWidget *avatarFor(const QString &name)
{
    // An empty name has no first letter, so "?" keeps the avatar from being blank.
    auto *avatar = new QLabel(name.isEmpty() ? u"?"_s : name.left(1).toUpper());
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    AppSurface::set(avatar, AppSurface::Kind::tintAvatar);
    return avatar;
}

// Adding `content` to the layout makes the frame its parent, so the frame deletes it.
QWidget *card(QWidget *content)
{
    auto *frame = new QFrame;
    frame->setObjectName(u"mapCard"_s);
    AppSurface::set(frame, AppSurface::Kind::card);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(content);
    return frame;
}

} // namespace

void openMapAt(QWidget *context, UrlOpener &links, double latitude, double longitude)
{
    // The widget may be destroyed before open() returns; the guard is then null and no error is
    // shown on it.
    QPointer<QWidget> guard(context);
    const bool opened = links.open(mapUri(latitude, longitude));
    if (!opened && guard)
        showError(guard, u"Could not open the map."_s);
}

QString memberSubtitle(const TeamMemberLocation &m, const QDateTime &now)
{
    // One missing coordinate counts as no position, and the day's figures are then left out as
    // well.
    if (!m.latitude || !m.longitude)
        return u"No location shared yet"_s;
    QString text = u"Last seen "_s + (m.recordedAt ? agoText(*m.recordedAt, now) : QString());
    // An empty zone name is treated like none, so the text never ends in a bare "in".
    if (m.zone && !m.zone->isEmpty())
        text += u" in "_s + *m.zone;
    // With 3.46 km, 2 sales, 4 payments and 5 points this adds " · 3.5 km today · 2 sales, 4
    // payments · 5 check-ins".
    text += u" · "_s + QString::number(m.distanceKmToday, 'f', 1) + u" km today · "_s
        + QString::number(m.salesToday) + u" sales, "_s + QString::number(m.paymentsToday) + u" payments · "_s
        + QString::number(m.pointsToday) + u" check-ins"_s;
    return text;
}

// m_deps is declared before the two holders and so is set first, which their initialisers need.
// Its `location` is a reference, so the lambdas capture the address of the repository itself,
// which must outlive the loads.
TeamLocationsScreen::TeamLocationsScreen(Deps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_members(std::make_shared<ListCubit<TeamMemberLocation>>(
          [repo = &m_deps.location] { return repo->latest(); }))
    , m_zones(std::make_shared<ListCubit<Geofence>>([repo = &m_deps.location] { return repo->geofences(); }))
{
    setObjectName(u"teamLocationsScreen"_s);
    m_zonesButton = new QPushButton(AppIcons::named(u"trip_origin"_s), u"Zones (0)"_s);
    m_zonesButton->setObjectName(u"zonesButton"_s);
    AppButtons::apply(m_zonesButton, AppButtons::Style::outlined);
    connect(m_zonesButton, &QPushButton::clicked, this, &TeamLocationsScreen::showZones);
    m_refresh = new QPushButton(AppIcons::named(u"refresh"_s), u"Refresh"_s);
    m_refresh->setObjectName(u"refreshButton"_s);
    AppButtons::apply(m_refresh, AppButtons::Style::outlined);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        auto task = m_members->load();
        Q_UNUSED(task);
    });

    m_map = new TeamMap(m_deps.map, 320);
    auto *list = new ListCubitView<TeamMemberLocation>(
        m_members.shared(),
        [](const ListState<TeamMemberLocation> &) {
            return new RowsCard({},
                                [] { return new EmptyState(AppIcons::named(u"place"_s), u"No users"_s); });
        },
        [this](QWidget *content, const ListState<TeamMemberLocation> &s) {
            renderRows(static_cast<RowsCard *>(content), s);
        });
    auto *page = new TitledPage(
        u"Where My Team Is"_s,
        u"The latest position each user shared, how far they went and what they did today. A position is "
        u"recorded every few minutes (in the phone app also while it is in the background) and where they "
        u"save each sale or payment."_s,
        {m_zonesButton, m_refresh}, {card(m_map), list}, this);
    auto *scope = new KeyboardScope(u"Team Locations"_s, {}, page, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    // Bound before the loads start, so that their results reach render, and after the map and the
    // zones button exist, because render writes to both.
    m_members.bind(this, &TeamLocationsScreen::render);
    m_zones.bind(this, &TeamLocationsScreen::render);
    render();
    // The second load does not wait for the first, and either may finish first; render copes with
    // both orders as it reads each holder afresh.
    auto members = m_members->load();
    auto zones = m_zones->load();
    Q_UNUSED(members);
    Q_UNUSED(zones);
}

TeamLocationsScreen::~TeamLocationsScreen() = default;

void TeamLocationsScreen::render()
{
    const ListState<Geofence> &zones = m_zones->state();
    // Zones count only after a successful load. In any other status the button reads "Zones (0)"
    // and the map draws none, while the pins still come from the items the members' holder has.
    const QList<Geofence> shownZones = zones.status == LoadStatus::success ? zones.items : QList<Geofence>();
    m_zonesButton->setText(u"Zones ("_s + QString::number(shownZones.size()) + u")"_s);
    m_zonesButton->setAccessibleName(m_zonesButton->text());
    QList<MapMarker> markers;
    for (const TeamMemberLocation &m : m_members->state().items) {
        // This asks whether the coordinates are present, not whether they differ from zero: a
        // member on the equator still gets a pin.
        if (m.latitude && m.longitude)
            markers << MapMarker {m.fullName, {*m.latitude, *m.longitude}, false};
    }
    m_map->show(markers, {}, shownZones);
}

// Keys, search texts and sort columns run parallel to state.items, so index i means the same
// member in each of them.
void TeamLocationsScreen::renderRows(RowsCard *card, const ListState<TeamMemberLocation> &state)
{
    QStringList keys, searchTexts;
    QVariantList names, seen;
    for (const TeamMemberLocation &m : state.items) {
        keys << m.userId;
        searchTexts << m.fullName + u" "_s + m.role;
        names << m.fullName;
        // The time itself is the sort value, because texts such as "2 h ago" and "15 min ago"
        // would not sort by age. A member without a time gets an empty value, which keeps the
        // columns aligned.
        seen << (m.recordedAt ? QVariant(*m.recordedAt) : QVariant());
    }
    // The function given to the card holds its own copy, so its indexes still match the keys if it
    // is called after the state has changed. QList shares its data, so the copy is cheap.
    const QList<TeamMemberLocation> members = state.items;
    card->setRows(
        keys, [this, members](int i, QWidget *) { return rowFor(members.at(i)); }, searchTexts,
        RowsCard::SortColumns {{u"Name"_s, names}, {u"Last seen"_s, seen}});
}

// Makes a new row on each call, with "last seen" worked out against the current time; it does not
// advance until the row is built again.
QWidget *TeamLocationsScreen::rowFor(const TeamMemberLocation &member)
{
    QList<QWidget *> actions;
    // Without a full position there is nothing to open on a map, so the row gets no buttons.
    if (member.latitude && member.longitude) {
        auto *trail = new QPushButton(u"Trail"_s);
        trail->setObjectName(u"trail"_s);
        trail->setAccessibleName(u"Trail of "_s + member.fullName);
        AppButtons::apply(trail, AppButtons::Style::text);
        connect(trail, &QPushButton::clicked, this, [this, member] { showTrail(member); });
        auto *open = new QToolButton;
        open->setObjectName(u"openInMaps"_s);
        open->setIcon(AppIcons::named(u"place"_s)); // in the accent, followed when it changes
        open->setToolTip(u"Open in maps"_s);
        open->setAccessibleName(u"Open in maps: "_s + member.fullName);
        open->setAutoRaise(true);
        // Copied into the click handler, which therefore opens the position this row was built
        // with.
        const double lat = *member.latitude, lon = *member.longitude;
        connect(open, &QToolButton::clicked, this,
                [this, lat, lon] { openMapAt(this, m_deps.links, lat, lon); });
        actions << trail << open;
    }
    auto *row =
        new ListRow(avatarFor(member.fullName), member.fullName + u" · "_s + roleDisplayName(member.role),
                    memberSubtitle(member, QDateTime::currentDateTime()), nullptr, actions);
    row->setObjectName(u"member:"_s + member.userId);
    row->setAccessibleName(member.fullName);
    return row;
}

// Does not check for a position itself; the row offers the button only to members who have one.
void TeamLocationsScreen::showTrail(const TeamMemberLocation &member)
{
    openDialog(new TrailDialog(m_deps, member, this), this);
}

// The dialog gets the screen's own zone holder, so a change made through it also updates the map
// and the count here.
void TeamLocationsScreen::showZones()
{
    auto *dialog = new ZonesDialog({m_deps.location, m_deps.map}, m_zones.shared(), this);
    // When it closes, however it closes, the members reload: their zone names may have changed.
    QPointer<TeamLocationsScreen> self(this);
    // QDialog emits finished for accept and reject alike. Connecting before the dialog opens means
    // no close is missed.
    connect(dialog, &QDialog::finished, this, [self] {
        if (self) {
            auto task = self->m_members->load();
            Q_UNUSED(task);
        }
    });
    openDialog(dialog, this);
}

} // namespace orvane

#include "moc_team_locations_screen.cpp"
