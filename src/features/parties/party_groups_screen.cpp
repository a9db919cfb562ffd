/*
 * Shows the party groups as a list of rows with a name and a party count, and turns clicks into
 * repository calls. A cubit loads the groups, and its state feeds both the rows and the export.
 * The row buttons keep a group id rather than the group, which is looked up in the current state
 * before a dialog opens. Saving goes through the submit dialog and is followed by a reload, while
 * deleting runs as an action of the cubit. The dialog callbacks hold the cubit weakly, so they
 * don't keep it alive after the screen has gone.
 */
#include "features/parties/party_groups_screen.h"

#include "data/repositories/parties_repository.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/field_validator.h"
#include "shared/list_cubit_view.h"
#include "shared/list_row.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog.h"
#include "shared/table_export.h"
#include "shared/titled_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Takes the id by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle once the delete is suspended.
QCoro::Task<> removeGroup(PartiesRepository *parties, QString id)
{
    co_await parties->deleteGroup(std::move(id));
}

QToolButton *rowAction(QStyle *style, QStyle::StandardPixmap icon, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(style->standardIcon(icon));
    button->setText(label);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

PartyGroupsScreen::PartyGroupsScreen(PartiesRepository &parties, ChangeBus &bus, FileDialogs &dialogs,
                                     std::function<QString()> firmName, QWidget *parent)
    : QWidget(parent)
    , m_parties(&parties)
    , m_cubit(
          std::make_shared<ListCubit<PartyGroup>>([repository = &parties] { return repository->groups(); },
                                                  &bus, QSet<DataTopic> {DataTopic::parties}))
{
    // The menu gets a callback instead of a table, so the rows are read from the state at the time
    // of the call, not when the screen is built.
    auto *exportMenu = new ExportMenu([this] { return exportRows(); }, dialogs, std::move(firmName));
    auto *add = new QPushButton(u"Add Group"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, [this] { showGroupDialog(std::nullopt); });

    auto *list = new ListCubitView<PartyGroup>(
        m_cubit.shared(),
        [this](const ListState<PartyGroup> &) {
            return new RowsCard({}, [this] {
                return new EmptyState(AppIcons::named(u"people"_s), u"No groups yet"_s,
                                      u"Add a group, then pick it on a party."_s);
            });
        },
        [this](QWidget *card, const ListState<PartyGroup> &s) {
            // The cast relies on the function above making a RowsCard; a different widget there
            // needs a change here as well.
            renderRows(static_cast<RowsCard *>(card), s);
        });
    auto *page = new TitledPage(
        u"Party Groups"_s,
        u"Group parties (retailers, wholesalers, a city) and filter the party list by group."_s,
        {exportMenu, add}, {list}, this);
    // The new-record key adds a group, as the button does.
    fillWithPage(this, u"Party Groups"_s, page, [this] { showGroupDialog(std::nullopt); });

    // A QCoro task starts at once and runs on without its handle, so dropping it doesn't cancel
    // the load and the constructor doesn't wait for it.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

PartyGroupsScreen::~PartyGroupsScreen() = default;

QString PartyGroupsScreen::countText(qint64 count)
{
    return QString::number(count) + (count == 1 ? u" party"_s : u" parties"_s);
}

// Builds four lists that run in parallel: position i must mean the same group in all of them and
// in the state's items. The counts go in as numbers, because as texts "10 parties" would sort
// before "9 parties".
void PartyGroupsScreen::renderRows(RowsCard *card, const ListState<PartyGroup> &state)
{
    QStringList keys;
    QStringList searchTexts;
    QVariantList names;
    QVariantList counts;
    for (const PartyGroup &group : state.items) {
        keys << group.id;
        searchTexts << group.name;
        names << group.name;
        counts << group.partyCount;
    }
    // The row callback refers to the state without copying it, so it may be called only while that
    // state is still alive.
    card->setRows(
        keys, [this, &state](int i, QWidget *existing) { return rowFor(state.items.at(i), existing); },
        searchTexts, RowsCard::SortColumns {{u"Name"_s, names}, {u"Parties"_s, counts}});
}

// Compares the group with the name and count kept on the existing row as properties. A group that
// goes from 3 to 4 parties gets a new row, an unchanged one keeps its widget, and a null
// `existing` leads to a new row.
QWidget *PartyGroupsScreen::rowFor(const PartyGroup &group, QWidget *existing)
{
    // A row is made again when its texts change; the row controls hold only the group's id.
    if (existing && existing->property("name").toString() == group.name
        && existing->property("count").toLongLong() == group.partyCount)
        return existing;
    auto *rename = rowAction(style(), QStyle::SP_FileDialogDetailedView, u"Rename"_s, nullptr);
    auto *remove = rowAction(style(), QStyle::SP_TrashIcon, u"Delete"_s, nullptr);
    auto *row = new ListRow(nullptr, group.name, countText(group.partyCount), nullptr, {rename, remove});
    row->setObjectName(u"group:"_s + group.id);
    // These are what the next render compares with. Another text shown in the row would need its
    // own property here and its own test above, or the row would stay as it was.
    row->setProperty("name", group.name);
    row->setProperty("count", group.partyCount);
    // Replaces the bare label set by rowAction, so that a screen reader can tell the buttons of
    // one row from those of the next.
    rename->setAccessibleName(u"Rename "_s + group.name);
    remove->setAccessibleName(u"Delete "_s + group.name);
    // A copy, since `group` refers to an item of a state that a reload can replace before the
    // click.
    const QString id = group.id;
    // Queued: the dialogs run their own event handling, in which a reload may replace this row.
    connect(rename, &QToolButton::clicked, this, [this, id] {
        // Looking the group up again gives the dialog its present name; if the group has gone
        // meanwhile, the click does nothing.
        QTimer::singleShot(0, this, [this, id] {
            if (const auto current = itemWithId(m_cubit->state(), id))
                showGroupDialog(*current);
        });
    });
    connect(remove, &QToolButton::clicked, this, [this, id] {
        QTimer::singleShot(0, this, [this, id] {
            if (const auto current = itemWithId(m_cubit->state(), id))
                askDelete(*current);
        });
    });
    return row;
}

// Serves both adding and renaming: the id stays empty for a new group, and that is how saveGroup
// is told which of the two is meant.
void PartyGroupsScreen::showGroupDialog(const std::optional<PartyGroup> &group)
{
    auto *name = new QLineEdit;
    name->setPlaceholderText(u"e.g. Retailers, Wholesalers, Mumbai"_s);
    name->setAccessibleName(u"Group Name"_s);
    if (group)
        name->setText(group->name);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(u"Group Name"_s, box);
    caption->setBuddy(name);
    name->setParent(box);
    layout->addWidget(caption);
    layout->addWidget(name);
    FieldValidator::attach(name, Validators::required(u"Name"_s));
    auto build = [box, name](std::function<void()>) {
        name->setFocus();
        return QList<QWidget *> {box};
    };
    PartiesRepository *parties = m_parties;
    std::optional<QString> id;
    if (group)
        id = group->id;
    // The text is read when the action is called, not when the dialog opens, so a second attempt
    // sends what was corrected in between. Outer blanks are dropped: " Mumbai " is saved as
    // "Mumbai".
    auto action = [parties, name, id] {
        return parties->saveGroup(id, name->text().trimmed());
    };
    std::weak_ptr<ListCubit<PartyGroup>> weak = m_cubit.shared();
    showSubmitDialog<QList<PartyGroup>>(this, group ? u"Rename Party Group"_s : u"Add Party Group"_s, build,
                                        action, [weak](const QList<PartyGroup> &) {
                                            if (auto cubit = weak.lock()) {
                                                auto task = cubit->load();
                                                Q_UNUSED(task);
                                            }
                                        });
}

void PartyGroupsScreen::askDelete(const PartyGroup &group)
{
    // The id and the message are copied out of `group` before the question is asked, so the answer
    // may come after the group object has gone.
    const QString id = group.id;
    const QString message = u"Delete \""_s + group.name + u"\"? Its parties stay, without a group."_s;
    PartiesRepository *parties = m_parties;
    std::weak_ptr<ListCubit<PartyGroup>> weak = m_cubit.shared();
    confirmDelete(this, message, u"Delete group"_s, [weak, parties, id] {
        // If the cubit has gone by the time of the answer, nothing is deleted.
        auto cubit = weak.lock();
        if (!cubit)
            return;
        ListCubit<PartyGroup>::Action action = [parties, id] {
            return removeGroup(parties, id);
        };
        auto task = cubit->run(std::move(action));
        Q_UNUSED(task);
    });
}

// Lists the groups in the order of the state, with counts as plain numbers instead of "3 parties"
// so the column can be calculated with. Without groups, the table has just its headings.
TableExport PartyGroupsScreen::exportRows() const
{
    TableExport data;
    data.title = u"Party Groups"_s;
    data.headers = {u"Group"_s, u"Parties"_s};
    for (const PartyGroup &group : m_cubit->state().items)
        data.rows << QVariantList {group.name, group.partyCount};
    return data;
}

} // namespace orvane

#include "moc_party_groups_screen.cpp"
