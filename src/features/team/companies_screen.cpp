/*
 * Builds the company list page and ties its buttons to the cubit and to dialogs. The constructor
 * sets up the list view over the cubit's state, binds render to its changes and starts the first
 * load; renderRows then hands the card a callback that makes or updates rows through rowFor.
 * Opening and restoring go through the cubit, while adding and deleting call the auth repository
 * from a submit dialog and reload the list on success. Row buttons hold only a company's id and
 * look the company up when clicked.
 */
#include "features/team/companies_screen.h"

#include "data/models/gst.h"
#include "data/repositories/auth_repository.h"
#include "features/team/backup_file.h"
#include "features/team/company_name_check.h"
#include "features/team/team_row.h"
#include "session/roles.h"
#include "shared/design/app_buttons.h"
#include "shared/empty_state.h"
#include "shared/field_validator.h"
#include "shared/labelled_field.h"
#include "shared/list_cubit_view.h"
#include "shared/notices.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog.h"
#include "shared/titled_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Gives the repository call a value to return, because showSubmitDialog<bool> passes a result to
// its success callback. A failed call throws out of the await, so true is reached only on success.
// The strings are taken by value so that they live in the coroutine across the wait.
QCoro::Task<bool> deleteFirm(AuthRepository *auth, QString id, QString typed)
{
    co_await auth->deleteFirm(std::move(id), std::move(typed));
    co_return true;
}

QString quoted(const QString &text)
{
    return QString(u"\""_s + text + u"\""_s);
}

} // namespace

CompaniesScreen::CompaniesScreen(AuthRepository &auth, UtilitiesRepository &utilities, FileDialogs &dialogs,
                                 SessionSwitch sessionSwitch, QWidget *parent)
    : QWidget(parent)
    , m_auth(&auth)
    , m_dialogs(&dialogs)
    , m_cubit(std::make_shared<CompanyListCubit>(auth, utilities, std::move(sessionSwitch)))
{
    m_restore = new QPushButton(u"Restore Backup"_s);
    AppButtons::apply(m_restore, AppButtons::Style::outlined);
    connect(m_restore, &QPushButton::clicked, this, &CompaniesScreen::restore);
    auto *add = new QPushButton(u"Add Company"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &CompaniesScreen::showAddCompanyDialog);

    // The first callback makes the card and the second fills it. The static_cast in the second
    // relies on the first returning a RowsCard, so change both together.
    auto *list = new ListCubitView<Company>(
        m_cubit.shared(),
        [this](const ListState<Company> &) {
            return new RowsCard({}, [this] {
                return new EmptyState(style()->standardIcon(QStyle::SP_DirHomeIcon), u"No companies"_s);
            });
        },
        [this](QWidget *card, const ListState<Company> &s) { renderRows(static_cast<RowsCard *>(card), s); });
    auto *page = new TitledPage(u"Companies"_s,
                                u"Each company has its own parties, items, transactions and settings."_s,
                                {m_restore, add}, {list}, this);
    // The new-record key (Ctrl+N unless the user chose another) adds a company, as the button does.
    fillWithPage(this, u"Companies"_s, page, [this] { showAddCompanyDialog(); });

    // Bound after m_restore is made, since render writes to that button. The direct call gives the
    // button its text before any state change arrives.
    m_cubit.bind(this, &CompaniesScreen::render);
    render();
    // Nothing here waits for the load: its outcome arrives through the cubit's state. Dropping a
    // QCoro task does not cancel it.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

CompaniesScreen::~CompaniesScreen() = default;

void CompaniesScreen::render()
{
    const bool busy = m_cubit->state().busy;
    m_restore->setText(busy ? u"Restoring…"_s : u"Restore Backup"_s);
    m_restore->setEnabled(!busy);
}

// Searches the cubit's present state and gives a copy, or nothing when the id is no longer listed.
// Row buttons use it so that a click acts on the latest name and role, and does nothing for a
// company that has gone.
std::optional<Company> CompaniesScreen::company(const QString &id) const
{
    return itemWithId(m_cubit->state(), id);
}

// The three lists run parallel to state.items: entry i of each belongs to company i. An item
// skipped in one of them would pair a row with another company's key or search text.
void CompaniesScreen::renderRows(RowsCard *card, const ListState<Company> &state)
{
    QStringList keys;
    QStringList searchTexts;
    QVariantList names;
    for (const Company &company : state.items) {
        keys << company.id;
        searchTexts << company.name;
        names << company.name;
    }
    // The callback holds `state` by reference and must not be called once that state is gone.
    card->setRows(
        keys, [this, &state](int i, QWidget *existing) { return rowFor(state.items.at(i), existing); },
        searchTexts, RowsCard::SortColumns {{u"Name"_s, names}});
}

// Gives back the existing row with new texts when it still fits, otherwise a new one. Without an
// existing row the cast gives null and a row is built.
QWidget *CompaniesScreen::rowFor(const Company &company, QWidget *existing)
{
    const QString subtitle = QString(u"You are: "_s + roleDisplayName(company.role));
    // The same kind of row is brought up to date in place, so a focused button keeps the focus.
    auto *row = qobject_cast<TeamRow *>(existing);
    // The current mark and the role decide which chip and buttons a row carries, and setTexts
    // changes neither. A renamed company therefore keeps its row, while one whose role goes from
    // owner to something else gets a new row without the delete button.
    if (row && row->property("current").toBool() == company.current
        && row->property("role").toString() == company.role) {
        row->setTexts(company.name, company.name, subtitle);
        return row;
    }
    row = new TeamRow(company.name, company.name, subtitle, company.current);
    row->setObjectName(QString(u"company:"_s + company.id));
    row->setProperty("current", company.current);
    row->setProperty("role", company.role);
    // The click handlers outlive the `company` reference, so they capture a copy of the id.
    const QString id = company.id;
    if (company.current) {
        row->trailing()->addWidget(smallChip(u"Open now"_s, row));
    } else {
        auto *open = new QPushButton(u"Open"_s, row);
        AppButtons::apply(open, AppButtons::Style::outlined);
        // Inside the handler `this->` is required: the parameter `company` and the local `open`
        // hide the methods of the same names.
        connect(open, &QPushButton::clicked, this, [this, id] {
            if (const std::optional<Company> current = this->company(id))
                this->open(*current);
        });
        row->trailing()->addWidget(open);
        // Deleting is offered only to an owner, and only for a company that is not open now, since
        // this branch is skipped for the current one.
        if (company.role == u"owner"_s) {
            addConfirmedRowAction(row, this, u"deleteCompany"_s, QStyle::SP_TrashIcon, u"Delete company"_s,
                                  [this, id] {
                                      if (const std::optional<Company> current = this->company(id))
                                          deleteCompany(*current);
                                  });
        }
    }
    return row;
}

// Does not wait for the switch; the cubit itself moves the session and router, or reports the
// failure.
void CompaniesScreen::open(const Company &company)
{
    auto task = m_cubit->switchTo(company.id);
    Q_UNUSED(task);
}

void CompaniesScreen::showAddCompanyDialog()
{
    auto *name = new QLineEdit;
    QWidget *nameBox = dialogField(u"Business Name *"_s, name);
    FieldValidator::attach(name, Validators::minLength(u"Business name"_s, 2));
    auto *state = new QComboBox;
    for (const GstState &s : gstStateCodes())
        state->addItem(s.name, s.code);
    // A combo box selects its first item by itself once items are added. Clearing the choice makes
    // the user pick a state instead of submitting the first one unnoticed.
    state->setCurrentIndex(-1);
    QWidget *stateBox = dialogField(u"State *"_s, state);
    FieldValidator::attach(state, Validators::choose(u"state"_s));
    auto build = [nameBox, stateBox, name](std::function<void()>) {
        name->setFocus();
        return QList<QWidget *> {nameBox, stateBox};
    };
    AuthRepository *auth = m_auth;
    // The fields are read when the action runs, so it sends what they hold at submission, with the
    // state's code and not its name.
    auto action = [auth, name, state] {
        return auth->createCompany(name->text(), state->currentData().toString());
    };
    showSubmitDialog<Company>(this, u"Add Company"_s, build, action, [this](const Company &) {
        // The session stays in the current company; the new one is opened from the list.
        auto task = m_cubit->load();
        Q_UNUSED(task);
    });
}

// Asks for the company's name before deleting. The id and name are copied first, because the
// dialog's callbacks may run after the `company` reference has ended.
void CompaniesScreen::deleteCompany(const Company &company)
{
    AuthRepository *auth = m_auth;
    const QString id = company.id;
    const QString companyName = company.name;
    auto *typed = new QLineEdit;
    typed->setObjectName(u"confirmName"_s);
    QWidget *typedBox = dialogField(u"Type the company name to confirm"_s, typed);
    FieldValidator::attach(typed, [companyName](const QVariant &value) {
        return companyNameProblem(value.toString(), companyName);
    });
    auto build = [typed, typedBox](std::function<void()> submit) {
        auto *warning = new QLabel(u"Everything in this company is deleted for good: parties, items, "
                                   u"invoices, payments, reports and its "
                                   "backups on the server. People whose only company this is can no longer "
                                   "sign in. Download a backup "
                                   "first if you may need it."_s);
        warning->setWordWrap(true);
        // Return in the field submits like the dialog's button. The connection has the field as
        // its context, so it ends with the field.
        QObject::connect(typed, &QLineEdit::returnPressed, typed, [submit] { submit(); });
        typed->setFocus();
        return QList<QWidget *> {warning, typedBox};
    };
    // Sends the typed text without outer blanks but with its case kept: for "Asha Traders", typing
    // " asha traders " passes the check and sends "asha traders".
    auto action = [auth, id, typed] {
        return deleteFirm(auth, id, typed->text().trimmed());
    };
    showSubmitDialog<bool>(this, QString(u"Delete "_s + quoted(companyName) + u"?"_s), build, action,
                           [this, companyName](bool) {
                               // The notice waits until the reload has ended. With the screen as
                               // context, it is not shown if the screen goes first.
                               QCoro::connect(m_cubit->load(), this, [this, companyName] {
                                   showSuccess(this, QString(quoted(companyName) + u" was deleted"_s));
                               });
                           });
}

void CompaniesScreen::restore()
{
    // A call while a change is running ends before the file dialog opens.
    if (m_cubit->state().busy)
        return;
    pickBackupFile(*m_dialogs, this, [this](const BackupPick &pick) {
        if (pick.outcome != BackupPick::Outcome::backup) {
            showError(this, notBackupMessage());
            return;
        }
        // An empty result needs no message here, because the cubit publishes the failure as the
        // list's error.
        QCoro::connect(
            m_cubit->restore(pick.backup), this, [this](const std::optional<RestoredCompany> &created) {
                if (created) {
                    // A company named Asha gives: Restored as "Asha". Open it from the list. The
                    // note on dropped links follows after a space, if there is one.
                    QString told =
                        u"Restored as "_s + quoted(created->company.name) + u". Open it from the list."_s;
                    if (const QString dropped = droppedLinksNote(created->dropped); !dropped.isEmpty())
                        told += u' ' + dropped;
                    showSuccess(this, told);
                }
            });
    });
}

} // namespace orvane

#include "moc_companies_screen.cpp"
