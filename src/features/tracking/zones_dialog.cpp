/*
 * Edits a shared list of zones: a map tap or the device's own position says where a new zone goes,
 * a name and a radius complete it, and each listed zone can be removed. The state lives in two
 * holders, the zone list passed in and the dialog's own draft, and a change in either runs render,
 * which redraws the map, the radius box and the rows. The typed name is not part of the draft; it
 * stays in its field and is read when adding. Add and the remove buttons are disabled while the
 * list is busy.
 */
#include "features/tracking/zones_dialog.h"

#include "core/keyboard/focus_markers.h"
#include "data/repositories/location_repository.h"
#include "features/tracking/team_map.h"
#include "features/tracking/team_texts.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

// Pairs a radius in metres with its label. The list is built on the first call and then shared, so
// the reference stays valid. The constructor picks its default by position, so a new entry placed
// before 200 m changes that default.
const QList<std::pair<qint64, QString>> &ZonesDialog::radiusChoices()
{
    static const QList<std::pair<qint64, QString>> choices {
        {100, u"100 m"_s}, {200, u"200 m"_s}, {500, u"500 m"_s}, {1000, u"1 km"_s}, {5000, u"5 km"_s}};
    return choices;
}

// The zone list is the caller's and is tied as borrowed; the dialog shows it as it stands and does
// not start a load itself. The draft is created here and starts afresh with each dialog.
ZonesDialog::ZonesDialog(Deps deps, std::shared_ptr<ListCubit<Geofence>> zones, QWidget *parent)
    : QDialog(parent)
    , m_deps(std::move(deps))
    , m_zones(std::move(zones), BoundHolder<ListCubit<Geofence>>::Tie::borrowed)
    , m_draft(std::make_shared<ValueCubit<ZoneDraft>>(ZoneDraft {}))
{
    setObjectName(u"zonesDialog"_s);
    setWindowTitle(u"Zones"_s);
    resize(560, 640);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(u"Zones"_s, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    outer->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *help =
        new QLabel(u"A zone is a place you care about — the shop, a warehouse, a market. The team list "
                   u"shows who is in which zone, and each trail shows when they were there. Tap the map "
                   u"to place a new one."_s,
                   body);
    help->setWordWrap(true);
    layout->addWidget(help);
    m_map = new TeamMap(m_deps.map, 240, body);
    m_map->onTap([this](double lat, double lon) { placeDraft(lat, lon); });
    layout->addWidget(m_map);
    m_here = new QPushButton(AppIcons::named(u"my_location"_s), u"Use where I am now"_s, body);
    m_here->setObjectName(u"useHere"_s);
    AppButtons::apply(m_here, AppButtons::Style::text);
    connect(m_here, &QPushButton::clicked, this, &ZonesDialog::useCurrentPosition);
    layout->addWidget(m_here, 0, Qt::AlignLeft);

    auto *line = new QHBoxLayout;
    m_name = new QLineEdit(body);
    m_name->setObjectName(u"zoneName"_s);
    m_name->setPlaceholderText(u"Zone name"_s);
    m_name->setAccessibleName(u"Zone name"_s);
    m_radius = new QComboBox(body);
    m_radius->setObjectName(u"zoneRadius"_s);
    m_radius->setAccessibleName(u"Radius"_s);
    for (const auto &[metres, label] : radiusChoices())
        m_radius->addItem(label, metres);
    // Index 1 is the 200 m entry. The render call further down then selects the entry that matches
    // the draft's radius.
    m_radius->setCurrentIndex(1);
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so the
    // selection made in render does not write back into the draft.
    connect(m_radius, &QComboBox::activated, this, [this](int index) {
        ZoneDraft next = m_draft->state();
        // The item data holds the metres, so picking "1 km" stores 1000; an index below zero falls
        // back to 200.
        next.radiusM = index >= 0 ? m_radius->itemData(index).toLongLong() : 200;
        m_draft->set(next);
    });
    m_add = new QPushButton(u"Add"_s, body);
    m_add->setObjectName(u"addZone"_s);
    AppButtons::apply(m_add, AppButtons::Style::filled);
    connect(m_add, &QPushButton::clicked, this, &ZonesDialog::add);
    // Enter in the name adds the zone and the dialog stays open for the next one: Add is the dialog's default
    // button (else Done would be, and close it), and the name keeps Enter from the program's Enter
    // navigation.
    m_add->setDefault(true);
    setHasOwnSubmit(m_name);
    line->addWidget(m_name, 1);
    line->addWidget(m_radius);
    line->addWidget(m_add);
    layout->addLayout(line);

    m_rows = new QWidget(body);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_error = new QLabel(body);
    m_error->setObjectName(u"zonesError"_s);
    m_error->setWordWrap(true);
    AppText::setRole(m_error, AppText::Role::negative);
    layout->addWidget(m_error);
    layout->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *done = buttons->addButton(u"Done"_s, QDialogButtonBox::AcceptRole);
    done->setObjectName(u"done"_s);
    // An auto-default button becomes the dialog's default while it has focus; turning that off
    // leaves the role with Add.
    done->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);

    // Binding waits until every widget exists, because render touches the map, the buttons, the
    // radius box, the rows and the error label.
    m_zones.bind(this, &ZonesDialog::render);
    m_draft.bind(this, &ZonesDialog::render);
    render();
    m_name->setFocus();
    m_discardGuard = new DiscardGuard(this);
    m_discardGuard->setSavingWhen([this] { return m_zones->state().busy; });
}

ZonesDialog::~ZonesDialog() = default;

// Escape ends up here. When the guard returns true, closing is left to the callback it was given;
// otherwise the dialog closes at once. The callback names the base class's reject, since calling
// this one would ask again.
void ZonesDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

// Map taps and the device's position both end here. Working on a copy keeps the chosen radius, and
// setting both coordinates in one step means no listener sees a half-placed draft.
void ZonesDialog::placeDraft(double latitude, double longitude)
{
    ZoneDraft next = m_draft->state();
    next.latitude = latitude;
    next.longitude = longitude;
    m_draft->set(next);
}

void ZonesDialog::useCurrentPosition()
{
    auto task = takeHere();
    Q_UNUSED(task);
}

QCoro::Task<> ZonesDialog::takeHere()
{
    QPointer<ZonesDialog> self(this);
    LocationRepository *location = &m_deps.location;
    const std::optional<GeoFix> fix = co_await location->currentFix();
    // The dialog may be closed and destroyed while the position is awaited, so no member may be
    // touched before this check.
    if (!self)
        co_return;
    if (!fix) {
        showError(this, u"This device will not share its location."_s);
        co_return;
    }
    placeDraft(fix->latitude, fix->longitude);
}

// The place is checked before the name, so a user who gave neither is told about the map first.
// The coordinates are optional values and may be dereferenced only after placed() has held.
void ZonesDialog::add()
{
    const ZoneDraft draft = m_draft->state();
    if (!draft.placed()) {
        showError(this, u"Tap the map where the zone is."_s);
        return;
    }
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        showError(this, u"Give the zone a name."_s);
        return;
    }
    // A second add while the list is busy is ignored without a message; the typed name and the
    // place stay for another try.
    if (m_zones->state().busy)
        return;
    auto task = addZone(name, *draft.latitude, *draft.longitude, draft.radiusM);
    Q_UNUSED(task);
}

// The arguments are taken by value because the caller's locals are gone while the request is still
// running.
QCoro::Task<> ZonesDialog::addZone(QString name, double latitude, double longitude, qint64 radiusM)
{
    QPointer<ZonesDialog> self(this);
    // Holding the list here keeps it alive until the request ends, even if the dialog is closed
    // first. The action likewise captures the repository and the values, not the dialog.
    std::shared_ptr<ListCubit<Geofence>> zones = m_zones.shared();
    LocationRepository *location = &m_deps.location;
    const auto action = [location, name, latitude, longitude, radiusM] {
        return location->addGeofence(name, latitude, longitude, radiusM);
    };
    const bool added = co_await zones->run(action);
    // When adding fails, the name and the point are kept so that the user can try again.
    if (!self || !added)
        co_return;
    m_name->clear();
    // Only the coordinates are cleared: after adding a zone of 500 m, the next draft still has 500
    // m but needs a new place.
    ZoneDraft next = m_draft->state();
    next.latitude.reset();
    next.longitude.reset();
    m_draft->set(next);
    // The zone typed is stored: what the dialog holds now counts as untouched.
    m_discardGuard->rearm();
}

// Redraws everything from the two states, whichever of them changed. The name field is left alone,
// so a map tap does not disturb what is being typed.
void ZonesDialog::render()
{
    const ListState<Geofence> &zones = m_zones->state();
    const ZoneDraft &draft = m_draft->state();
    const QList<Geofence> shown = zones.status == LoadStatus::success ? zones.items : QList<Geofence>();
    // Stays empty until a place is chosen, so a radius picked beforehand draws nothing on the map.
    std::optional<DraftZone> drawn;
    if (draft.placed())
        drawn = DraftZone {*draft.latitude, *draft.longitude, draft.radiusM};
    m_map->show({}, {}, shown, drawn);
    m_add->setEnabled(!zones.busy);
    // The draft decides the selection, matched by metres and not by position; a radius that is not
    // among the choices leaves the box as it was.
    for (int i = 0; i < m_radius->count(); ++i) {
        if (m_radius->itemData(i).toLongLong() == draft.radiusM)
            m_radius->setCurrentIndex(i);
    }

    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Geofence &zone : shown) {
        auto *row = new QWidget(m_rows);
        // The id in the name tells the rows apart, while the names "subtitle" and "remove" repeat
        // in each row and have to be looked up within it.
        row->setObjectName(u"zone:"_s + zone.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 4, 2);
        auto *ring = new QLabel(row);
        ring->setPixmap(AppIcons::named(u"trip_origin"_s, AppColors::success()).pixmap(20, 20));
        h->addWidget(ring);
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(zone.name, row));
        // Four decimals are about 11 m of latitude, enough to tell zones apart; 12.5, 77.25 reads
        // "12.5000, 77.2500".
        auto *subtitle =
            new QLabel(radiusText(zone.radiusM) + u" around "_s + QString::number(zone.latitude, 'f', 4)
                           + u", "_s + QString::number(zone.longitude, 'f', 4),
                       row);
        subtitle->setObjectName(u"subtitle"_s);
        AppText::setRole(subtitle, AppText::Role::muted);
        texts->addWidget(subtitle);
        h->addLayout(texts, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(u"remove"_s);
        remove->setIcon(AppIcons::named(u"delete"_s));
        remove->setToolTip(u"Remove"_s);
        remove->setAccessibleName(u"Remove "_s + zone.name);
        remove->setAutoRaise(true);
        remove->setEnabled(!zones.busy);
        const QString id = zone.id;
        // The weak pointer keeps a row's button from holding the list alive; if the list is gone,
        // the click does nothing.
        std::weak_ptr<ListCubit<Geofence>> weak = m_zones.shared();
        LocationRepository *location = &m_deps.location;
        connect(remove, &QToolButton::clicked, this, [weak, location, id] {
            if (auto holder = weak.lock()) {
                auto task = holder->run([location, id] { return location->removeGeofence(id); });
                Q_UNUSED(task);
            }
        });
        h->addWidget(remove);
        m_rowsLayout->addWidget(row);
    }
    // An error stays visible as long as the list's state carries one, and the label takes no space
    // otherwise.
    m_error->setText(zones.error.value_or(QString()));
    m_error->setVisible(zones.error.has_value());
}

} // namespace orvane

#include "moc_zones_dialog.cpp"
