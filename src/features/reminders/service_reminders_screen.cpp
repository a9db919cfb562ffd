/*
 * Lists service follow-ups from a list cubit whose load is started once in the constructor; the
 * cubit reads through the utilities repository and is given the change bus with the invoice and
 * item topics. States reach renderRows, which hands a RowsCard the keys, search texts, sort values
 * and a builder that calls rowFor. A row's button goes through markDone back to the cubit, while
 * opening the row pushes the edit page of its invoice. The message text contains the firm name, so
 * a session change redraws the rows as well.
 */
#include "features/reminders/service_reminders_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "core/routing/location.h"
#include "data/repositories/utilities_repository.h"
#include "features/reminders/reminder_texts.h"
#include "session/auth_bloc.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/list_cubit_view.h"
#include "shared/list_row.h"
#include "shared/rows_card.h"
#include "shared/titled_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A row that opens its invoice on a click or Enter.
class ClickableRow : public QWidget
{
public:
    // The callback is run without a check, so it must not be empty: calling an empty std::function
    // throws. The caller below passes a lambda that tests `push` itself.
    ClickableRow(QWidget *content, std::function<void()> open)
        : m_open(std::move(open))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Opening on release rather than on press lets the user back out by dragging off the row
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter. Returning without
        // the base call leaves the event accepted, so a parent does not handle the same key again.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_open();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

// `deps` has already been moved from when the cubit is built, so its arguments are taken from
// m_deps. That relies on m_deps being declared before m_cubit in the class.
ServiceRemindersScreen::ServiceRemindersScreen(Deps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_cubit(std::make_shared<ListCubit<ServiceReminder>>(
          [repo = &m_deps.utilities] { return repo->serviceReminders(); }, &m_deps.bus,
          QSet<DataTopic> {DataTopic::invoices, DataTopic::items}))
{
    setObjectName(u"serviceRemindersScreen"_s);
    // The lambda reads the cubit's state when it is run, so an export gets the rows held then and
    // not a snapshot from construction.
    auto *exportMenu = new ExportMenu([this] { return serviceExport(m_cubit->state().items); },
                                      m_deps.dialogs, [this] { return firmName(); });
    m_list = new ListCubitView<ServiceReminder>(
        m_cubit.shared(),
        [](const ListState<ServiceReminder> &) {
            return new RowsCard({}, [] {
                return new EmptyState(
                    AppIcons::named(u"miscellaneous_services"_s), u"No service follow-ups due"_s,
                    u"Reminders appear here after you sell a service that has a reminder period."_s);
            });
        },
        [this](QWidget *content, const ListState<ServiceReminder> &s) {
            // The cast holds because the builder above returns a RowsCard. Changing the type made
            // there means changing it here too.
            renderRows(static_cast<RowsCard *>(content), s);
        });
    auto *page = new TitledPage(u"Service Reminders"_s,
                                u"Follow-ups due in the next 30 days or already overdue. Set \"Service "
                                u"reminder after\" on a service item "
                                u"to get them."_s,
                                {exportMenu}, {m_list});
    auto *scope = new KeyboardScope(u"Service Reminders"_s, {}, page, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    if (m_deps.session)
        connect(m_deps.session.get(), &HolderBase::changed, this, [this] {
            // The cast gives null when the view has no content or shows some other widget; there
            // are then no rows to redraw.
            if (auto *card = qobject_cast<RowsCard *>(m_list->content()))
                renderRows(card, m_cubit->state());
        });
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

ServiceRemindersScreen::~ServiceRemindersScreen() = default;

// Looked up anew on each call, and empty when there is no session or no current user.
QString ServiceRemindersScreen::firmName() const
{
    const AppUser *user = m_deps.session ? m_deps.session->state().currentUser() : nullptr;
    return user ? user->firmName : QString();
}

void ServiceRemindersScreen::markDone(const QString &id)
{
    // A call during a running operation is dropped, not queued. rowFor also disables the button,
    // but this method is public and the buttons may still show an earlier state.
    if (m_cubit->state().busy)
        return;
    UtilitiesRepository *repo = &m_deps.utilities;
    auto task = m_cubit->run([repo, id] { return repo->markServiceDone(id); });
    Q_UNUSED(task);
}

void ServiceRemindersScreen::renderRows(RowsCard *card, const ListState<ServiceReminder> &state)
{
    // The lists run in parallel: position i in each belongs to the same reminder, so one loop
    // fills them together. A missing phone adds empty text: "AC service" for "Ravi" is searched as
    // "AC service Ravi ".
    QStringList keys, searchTexts;
    QVariantList due, services, customers;
    for (const ServiceReminder &r : state.items) {
        keys << r.id;
        searchTexts << r.itemName + u" "_s + r.partyName + u" "_s + r.phone.value_or(QString());
        due << r.dueDate;
        services << r.itemName;
        customers << r.partyName;
    }
    // The row builder outlives this call's `state` reference, so it captures its own copies. The
    // copied list is implicitly shared and cheap to take.
    const QList<ServiceReminder> rows = state.items;
    const bool busy = state.busy;
    card->setRows(
        keys, [this, rows, busy](int i, QWidget *) { return rowFor(rows.at(i), busy); }, searchTexts,
        RowsCard::SortColumns {{u"Due date"_s, due}, {u"Service"_s, services}, {u"Customer"_s, customers}});
}

// Returns a row without a parent, so the caller has to take it over.
QWidget *ServiceRemindersScreen::rowFor(const ServiceReminder &r, bool busy)
{
    auto *dates = new QWidget;
    auto *column = new QVBoxLayout(dates);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *due = new QLabel(displayDateOr(r.dueDate), dates);
    due->setAlignment(Qt::AlignRight);
    AppText::setRole(due, AppText::Role::strong);
    auto *left = new QLabel(daysLeftText(r.daysLeft), dates);
    left->setObjectName(u"daysLeft"_s);
    left->setAlignment(Qt::AlignRight);
    AppText::setRoles(
        left,
        {daysLeftUrgent(r.daysLeft) ? AppText::Role::negative : AppText::Role::muted, AppText::Role::small});
    column->addWidget(due);
    column->addWidget(left);

    // The message is composed now, with the current firm name, which is why a session change has
    // to rebuild the rows.
    QList<QWidget *> actions =
        messageActions(this, m_deps.links, m_deps.clipboard, r.phone, serviceMessage(r, firmName()));
    auto *done = new QPushButton(AppIcons::named(u"check"_s, AppColors::success()), u"Mark as done"_s);
    done->setObjectName(u"markDone"_s);
    // The visible text is the same on each row; the title tells the buttons apart for a screen
    // reader.
    done->setAccessibleName(u"Mark as done: "_s + serviceTitle(r));
    done->setEnabled(!busy);
    // Copied because `r` is a reference and the click comes long after this call.
    const QString id = r.id;
    connect(done, &QPushButton::clicked, this, [this, id] { markDone(id); });
    actions << done;
    auto *content = new ListRow(nullptr, serviceTitle(r), serviceSubtitle(r), dates, actions);
    // Invoice id 42 gives the base path followed by the segments 42 and edit.
    const QString invoice = Location::withSegments(u"/sale-invoices"_s, {r.invoiceId, u"edit"_s});
    auto *row = new ClickableRow(content, [this, invoice] {
        if (m_deps.push)
            m_deps.push(invoice);
    });
    row->setObjectName(u"reminder:"_s + r.id);
    row->setAccessibleName(serviceTitle(r));
    return row;
}

} // namespace orvane

#include "moc_service_reminders_screen.cpp"
