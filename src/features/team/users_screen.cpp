/*
 * Shows the members held by one cubit as rows and lets a manager edit them. The constructor builds
 * the page and starts the first load; each state then passes through renderRows to rowFor, which
 * keeps a row's widget where it can. Role changes and removals go through the cubit, while a new
 * login goes to the repository and is followed by a reload. Row controls keep only a member's id
 * and look the member up when used, because a reload may have changed it.
 */
#include "features/team/users_screen.h"

#include "data/repositories/auth_repository.h"
#include "features/team/team_row.h"
#include "session/roles.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/field_validator.h"
#include "shared/helper_text.h"
#include "shared/labelled_field.h"
#include "shared/list_cubit_view.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog.h"
#include "shared/table_export.h"
#include "shared/titled_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Each item shows the role's label and carries the role itself as data. Callers read the choice
// from the data, so labels can be reworded freely.
QComboBox *rolePicker(const QString &current)
{
    auto *picker = new QComboBox;
    for (const RoleDescription &role : roleDescriptions())
        picker->addItem(role.label, role.role);
    // findData gives -1 for a role that is not listed, and selecting -1 would leave the picker
    // blank.
    int index = picker->findData(current);
    if (index < 0) {
        // A role this program does not know is shown as it is, and cannot be chosen again once left.
        picker->addItem(current, current);
        index = picker->count() - 1;
    }
    picker->setCurrentIndex(index);
    return picker;
}

} // namespace

UsersScreen::UsersScreen(AuthRepository &auth, AppUser me, FileDialogs &dialogs,
                         std::function<QString()> firmName, QWidget *parent)
    : QWidget(parent)
    , m_auth(&auth)
    , m_me(std::move(me))
    , m_cubit(std::make_shared<MemberListCubit>(auth))
{
    // The menu gets a function instead of rows, so an export reads the members held when it is
    // called.
    auto *exportMenu = new ExportMenu([this] { return exportRows(); }, dialogs, std::move(firmName));
    auto *add = new QPushButton(u"Add User"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &UsersScreen::showAddUserDialog);

    // The first function makes the card and the second fills it from a state. The static_cast
    // relies on the first one returning a RowsCard.
    auto *list = new ListCubitView<Member>(
        m_cubit.shared(),
        [this](const ListState<Member> &) {
            return new RowsCard({}, [this] {
                return new EmptyState(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                      u"No users"_s);
            });
        },
        [this](QWidget *card, const ListState<Member> &s) { renderRows(static_cast<RowsCard *>(card), s); });
    auto *page =
        new TitledPage(u"Users"_s,
                       u"Give your accountant or salesmen their own login. Sales and payments record who "
                       "entered them (see the \"Sale by User\" report)."_s,
                       {exportMenu, add}, {list});
    // The new-record key (Ctrl+N) adds a login, as the button does.
    fillWithPage(this, u"Users"_s, page, [this] { showAddUserDialog(); });

    // Nothing waits for this task: the outcome reaches the list through the cubit's state.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

UsersScreen::~UsersScreen() = default;

// Three conditions must all hold: the signed-in role manages users, the login is not an owner's,
// and it is not one's own. So an admin may change an accountant, but neither the owner nor
// themselves.
bool UsersScreen::canChange(const Member &member) const
{
    return roleManagesUsers(m_me.role) && member.role != u"owner"_s && member.id != m_me.id;
}

// Empty when the current list no longer holds the id.
std::optional<Member> UsersScreen::member(const QString &id) const
{
    return itemWithId(m_cubit->state(), id);
}

// Builds parallel lists: position i in the keys, search texts and both sort columns must describe
// state.items.at(i), so no member may be skipped in just one of them. The search text holds the
// role's display name, so a search matches what the row shows.
void UsersScreen::renderRows(RowsCard *card, const ListState<Member> &state)
{
    QStringList keys;
    QStringList searchTexts;
    QVariantList names;
    QVariantList roles;
    for (const Member &member : state.items) {
        keys << member.id;
        searchTexts << QString(member.fullName + u" "_s + member.email + u" "_s
                               + roleDisplayName(member.role));
        names << member.fullName;
        roles << roleDisplayName(member.role);
    }
    card->setRows(
        keys, [this, &state](int i, QWidget *existing) { return rowFor(state.items.at(i), existing); },
        searchTexts, RowsCard::SortColumns {{u"Name"_s, names}, {u"Role"_s, roles}});
}

QWidget *UsersScreen::rowFor(const Member &member, QWidget *existing)
{
    const bool changeable = canChange(member);
    const bool mine = member.id == m_me.id;
    const QString title = mine ? QString(member.fullName + u" (you)"_s) : member.fullName;
    // The same kind of row is brought up to date in place, so a focused role picker keeps the focus.
    auto *row = qobject_cast<TeamRow *>(existing);
    // A row is reused only if it would have the same controls. A changeable row survives a new
    // role because its picker can be moved to it; a read-only row shows the role in a fixed chip,
    // so a new role needs a new row.
    if (row && row->property("changeable").toBool() == changeable
        && (changeable || row->property("role").toString() == member.role)) {
        row->setTexts(member.fullName, title, member.email);
        if (auto *picker = row->findChild<QComboBox *>(u"rolePicker"_s)) {
            int index = picker->findData(member.role);
            if (index < 0) {
                picker->addItem(member.role, member.role);
                index = picker->count() - 1;
            }
            // Setting the index from code does not emit activated, which only a user's pick does,
            // so refreshing a row never sends a role change.
            picker->setCurrentIndex(index);
            picker->setAccessibleName(QString(u"Role of "_s + member.fullName));
        }
        return row;
    }
    row = new TeamRow(member.fullName, title, member.email, false);
    row->setObjectName(QString(u"member:"_s + member.id));
    row->setProperty("changeable", changeable);
    // Compared at the next render, for read-only rows only; a reused changeable row keeps the
    // value it was built with.
    row->setProperty("role", member.role);
    const QString id = member.id;
    if (changeable) {
        QComboBox *picker = rolePicker(member.role);
        picker->setObjectName(u"rolePicker"_s);
        picker->setParent(row);
        picker->setAccessibleName(QString(u"Role of "_s + member.fullName));
        // Not disabled while a change is under way (that would take the focus away from it); a pick made
        // then is undone.
        connect(picker, &QComboBox::activated, this, [this, id, picker](int index) {
            const QString role = picker->itemData(index).toString();
            const std::optional<Member> current = this->member(id);
            // Picking the role the member already has sends nothing, nor does a pick for a member
            // who has left the list.
            if (!current || role == current->role)
                return;
            if (m_cubit->state().busy) {
                // One change at a time: the pick is undone until the one under way is done.
                picker->setCurrentIndex(picker->findData(current->role));
                return;
            }
            changeRole(*current, role);
        });
        row->trailing()->addWidget(picker);
        addConfirmedRowAction(row, this, u"removeAccess"_s, QStyle::SP_DialogCancelButton, u"Remove access"_s,
                              [this, id] {
                                  if (const std::optional<Member> current = this->member(id))
                                      removeAccess(*current);
                              });
    } else {
        row->trailing()->addWidget(smallChip(roleDisplayName(member.role), row));
    }
    return row;
}

// Checks canChange again, since this is public and can be called without going through a row.
void UsersScreen::changeRole(const Member &member, const QString &role)
{
    if (!canChange(member))
        return;
    auto task = m_cubit->changeRole(member.id, role);
    Q_UNUSED(task);
}

void UsersScreen::removeAccess(const Member &member)
{
    if (!canChange(member))
        return;
    // Only the id goes into the callback: `member` is a reference that may no longer be valid when
    // the user confirms.
    const QString id = member.id;
    confirmDelete(this, QString(u"Remove "_s + member.fullName + u"'s access to this company?"_s),
                  u"Remove user"_s, [this, id] {
                      auto task = m_cubit->removeAccess(id);
                      Q_UNUSED(task);
                  });
}

void UsersScreen::showAddUserDialog()
{
    QList<QWidget *> fields;
    auto *name = new QLineEdit;
    fields << dialogField(u"Full Name *"_s, name);
    FieldValidator::attach(name, Validators::minLength(u"Name"_s, 2));
    auto *email = new QLineEdit;
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    fields << dialogField(u"Email *"_s, email, u"They sign in with this email"_s);
    FieldValidator::attach(email, Validators::email(u"Email"_s, true), nullptr,
                           FieldValidator::Judge::onLeave);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    fields << dialogField(u"Password *"_s, password,
                          u"At least 8 characters. Not used if they already have a login."_s);
    FieldValidator::attach(password, Validators::minLength(u"Password"_s, 8));
    QComboBox *role = rolePicker(u"accountant"_s);
    fields << dialogField(u"Role"_s, role);
    // Uses the same list that fills the picker, so each role offered there has its explanation.
    for (const RoleDescription &d : roleDescriptions())
        fields << new HelperText(QString(d.label + u": "_s + d.description));
    auto build = [fields, name](std::function<void()>) {
        name->setFocus();
        return fields;
    };
    AuthRepository *auth = m_auth;
    // The fields are read when the action runs, so it sends what they hold at that moment. It
    // captures the repository and not the screen.
    auto action = [auth, name, email, password, role] {
        return auth->addMember(email->text(), name->text(), password->text(), role->currentData().toString());
    };
    // After a successful add the whole list is loaded again; the returned member is not inserted
    // by hand.
    showSubmitDialog<Member>(this, u"Add User"_s, build, action, [this](const Member &) {
        auto task = m_cubit->load();
        Q_UNUSED(task);
    });
}

// Takes the cubit's items and not the card's rows, so the card's search and sorting do not affect
// the export. The cells of a row must stay in the order of the headers.
TableExport UsersScreen::exportRows() const
{
    TableExport data;
    data.title = u"Users"_s;
    data.headers = {u"Name"_s, u"Email"_s, u"Role"_s};
    for (const Member &member : m_cubit->state().items)
        data.rows << QVariantList {member.fullName, member.email, roleDisplayName(member.role)};
    return data;
}

} // namespace orvane

#include "moc_users_screen.cpp"
