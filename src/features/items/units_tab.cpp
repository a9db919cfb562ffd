/*
 * Shows the catalog's units in a two-column grid, with controls to add and delete them unless the
 * user is a salesman. The whole body is thrown away and rebuilt by render() at construction and on
 * each change the catalog holder signals. Deleting sends a request and leaves the grid alone: the
 * row goes when the catalog changes and render() runs again.
 */
#include "features/items/units_tab.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"
#include "features/items/catalog_cubit.h"
#include "features/items/catalog_dialogs.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/loading_view.h"
#include "shared/notices.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

UnitsTab::UnitsTab(ItemsServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(u"unitsTab"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_services.catalog.get(), &HolderBase::changed, this, &UnitsTab::render);
    render();
}

// The confirmation may be answered after render() has destroyed the row that asked, so the
// callback holds its own copy of the id and a guarded pointer to the tab rather than the unit
// itself.
void UnitsTab::deleteUnit(const Unit &unit)
{
    ItemsRepository *repo = m_services.items;
    const QString id = unit.id;
    QPointer<UnitsTab> self(this);
    confirmDelete(this, u"Delete \""_s + unit.name + u"\"?"_s, u"Delete unit"_s, [repo, id, self] {
        if (!self)
            return;
        // The tab can also go while the request runs, hence the second check of self. Only a
        // failure is handled here, by showing its message.
        QCoro::connect(attempt(repo->deleteUnit(id)), self.data(), [self](const ApiResult<void> &done) {
            if (self && !done)
                showError(self, done.message());
        });
    });
}

// m_body is the one widget rebuilt here. Deleting it also takes it out of m_layout, and deleting
// null on the first call does nothing. Each path must assign a new m_body, or the next call would
// delete a dangling pointer.
void UnitsTab::render()
{
    const CatalogState &catalog = m_services.catalog->state();
    delete m_body;
    // Only the initial status shows the loading view. Under any other status the card is drawn,
    // with headings alone when there are no units.
    if (catalog.status == LoadStatus::initial) {
        m_body = new LoadingView;
        m_layout->addWidget(m_body);
        return;
    }
    auto *frame = new QFrame;
    frame->setObjectName(u"unitsCard"_s);
    AppSurface::set(frame, AppSurface::Kind::outline);
    m_body = frame;
    auto *layout = new QVBoxLayout(frame);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(u"Units"_s, frame);
    AppText::setRole(heading, AppText::Role::bold);
    top->addWidget(heading, 1);
    auto *add = new QPushButton(AppIcons::named(u"add"_s), u"Add Unit"_s, frame);
    add->setObjectName(u"addUnit"_s);
    add->setVisible(!m_services.salesman); // the service adds units for the other roles only
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, [this] { showUnitDialog(this, *m_services.items); });
    top->addWidget(add);
    layout->addLayout(top);
    auto *grid = new QGridLayout;
    auto *full = new QLabel(u"FULL NAME"_s, frame);
    auto *shortHeading = new QLabel(u"SHORT NAME"_s, frame);
    for (QLabel *h : {full, shortHeading})
        AppText::setRoles(h, {AppText::Role::muted, AppText::Role::caption, AppText::Role::strong});
    grid->addWidget(full, 0, 0);
    grid->addWidget(shortHeading, 0, 1);
    // Row 0 holds the headings, so the first unit goes in row 1.
    int row = 1;
    for (const Unit &unit : catalog.units) {
        grid->addWidget(new QLabel(unit.name, frame), row, 0);
        auto *shortName = new QLabel(unit.shortName, frame);
        shortName->setFixedWidth(120);
        grid->addWidget(shortName, row, 1);
        // A salesman may not delete units (the service refuses him).
        if (!m_services.salesman) {
            auto *remove = new QToolButton(frame);
            remove->setObjectName(u"deleteUnit:"_s + unit.id);
            remove->setIcon(AppIcons::named(u"delete"_s));
            remove->setToolTip(u"Delete unit"_s);
            remove->setAccessibleName(u"Delete unit "_s + unit.name);
            remove->setAutoRaise(true);
            // The loop's reference points into the catalog state, which may have changed by the
            // time of a click; the handler keeps its own unit.
            const Unit copy = unit;
            connect(remove, &QToolButton::clicked, this, [this, copy] { deleteUnit(copy); });
            grid->addWidget(remove, row, 2);
        }
        ++row;
    }
    // The full name takes the spare width, as the short name is fixed at 120.
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    layout->addStretch();
    m_layout->addWidget(m_body);
}

} // namespace orvane

#include "moc_units_tab.cpp"
