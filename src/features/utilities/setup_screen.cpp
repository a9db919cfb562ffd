/*
 * Shows the set-up steps as a list with a progress bar, each open step having a button that leads
 * to its page. A ListCubit fetches the steps and is given the topics of the data they depend on;
 * the list view calls makeView() for the page and render() for its contents. Rows are matched by
 * keys that include whether a step is done, so a finished step gets a new row. The focus is placed
 * on the first open step only once.
 */
#include "features/utilities/setup_screen.h"

#include "data/repositories/utilities_repository.h"
#include "features/utilities/utility_page_parts.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/list_cubit_view.h"
#include "shared/rows_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

SetupScreen::SetupScreen(UtilitiesRepository &repository, ChangeBus &bus, Navigate go, Navigate push,
                         QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<ListCubit<SetupStep>>([repo = &repository] { return repo->setup(); }, &bus,
                                                     QSet<DataTopic> {DataTopic::firm, DataTopic::parties,
                                                                      DataTopic::items, DataTopic::accounts,
                                                                      DataTopic::invoices}))
    , m_go(std::move(go))
    , m_push(std::move(push))
{
    auto *view = new ListCubitView<SetupStep>(
        m_cubit.shared(), [this](const ListState<SetupStep> &) { return makeView(); },
        [this](QWidget *, const ListState<SetupStep> &s) { render(s); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The task may be dropped: the QCoro coroutine goes on without it, and the list arrives
    // through the view.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

SetupScreen::~SetupScreen() = default;

QString SetupScreen::progressText(const QList<SetupStep> &steps)
{
    const auto done = std::count_if(steps.begin(), steps.end(), [](const SetupStep &s) { return s.done; });
    if (done == steps.size())
        return u"All done. Your business is set up."_s;
    return QString::number(done) + u" of "_s + QString::number(steps.size()) + u" steps done."_s;
}

void SetupScreen::follow(const SetupStep &step)
{
    // A route that ends in "/new" goes through m_push and any other through m_go. If the chosen
    // function is empty, the click does nothing.
    const Navigate &navigate = step.route.endsWith(u"/new"_s) ? m_push : m_go;
    if (navigate)
        navigate(step.route);
}

// Creates the widgets that render() fills in and keeps pointers to them; the texts, progress and
// rows are set there.
QWidget *SetupScreen::makeView()
{
    auto *page = new QWidget;
    QVBoxLayout *column = utilityColumn(page, u"Set Up My Business"_s, 12);
    m_subtitle = new QLabel(page);
    m_subtitle->setObjectName(u"subtitle"_s);
    AppText::setRole(m_subtitle, AppText::Role::muted);
    column->addWidget(m_subtitle);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(u"progress"_s);
    m_progress->setAccessibleName(u"Set-up progress"_s);
    // Counted in thousandths, so the bar moves in finer steps than whole percents.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    column->addWidget(m_progress);
    m_rows = new RowsCard(
        {}, [] { return new EmptyState(AppIcons::named(u"checklist"_s), u"Nothing to set up"_s); });
    column->addWidget(m_rows);
    column->addStretch();
    return inScroll(page);
}

void SetupScreen::render(const ListState<SetupStep> &state)
{
    // The row card is set in makeView(), so there is nothing to fill before that.
    if (!m_rows)
        return;
    const QList<SetupStep> &steps = state.items;
    const auto done = std::count_if(steps.begin(), steps.end(), [](const SetupStep &s) { return s.done; });
    m_subtitle->setText(progressText(steps));
    // Multiplied before the integer division, which would otherwise give 0 for any unfinished
    // list: 2 of 5 steps give 2000 / 5 = 400. An empty list is handled apart to avoid dividing by
    // zero.
    m_progress->setValue(steps.isEmpty() ? 0 : int(done * 1000 / steps.size()));
    // With no step left to do the page has no button: the keyboard stops on the progress instead, so that the
    // page still takes the focus and Tab goes on from it.
    m_progress->setFocusPolicy(done == steps.size() ? Qt::StrongFocus : Qt::NoFocus);
    QStringList keys;
    // The suffix changes the key when a step gets done, so its old row is not reused and rowFor()
    // builds one without the button.
    for (const SetupStep &step : steps)
        keys << step.id + (step.done ? u":done"_s : u":open"_s);
    // The row builder captures its own copy, so it does not depend on the state passed to this
    // call.
    const QList<SetupStep> shown = steps;
    m_rows->setRows(
        keys, [this, shown](int i, QWidget *existing) { return existing ? existing : rowFor(shown.at(i)); },
        std::nullopt, std::nullopt);
    // The page opens on its first open step, as every page opens on its first control; once shown.
    if (!m_focusOpened && !steps.isEmpty()) {
        // Set before the queued call, so a later reload does not move the focus while the user is
        // working.
        m_focusOpened = true;
        QPointer<QWidget> view = m_subtitle->parentWidget();
        // Guarded pointers, because the row or the page may be deleted before the queued call
        // runs.
        QPointer<QPushButton> first = m_rows->findChild<QPushButton *>(u"doIt"_s);
        QMetaObject::invokeMethod(
            this,
            [view, first] {
                QWidget *focus = QApplication::focusWidget();
                // Leaves the focus alone when it is already inside the page, and does nothing if
                // the button is gone or not visible.
                if (first && first->isVisible() && view && !(focus && view->isAncestorOf(focus)))
                    first->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    }
}

// Builds one row: icon, title and hint, plus a button only while the step is open. The object name
// carries the step's id, so a row can be found by it.
QWidget *SetupScreen::rowFor(const SetupStep &step)
{
    auto *row = new QWidget;
    row->setObjectName(u"step:"_s + step.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 8, 8);
    auto *mark = new QLabel(row);
    mark->setPixmap((step.done ? AppIcons::named(u"check_circle"_s, AppColors::tick())
                               : AppIcons::named(u"radio_button_unchecked"_s, AppColors::muted()))
                        .pixmap(20, 20));
    layout->addWidget(mark);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(step.title, row);
    title->setObjectName(u"title"_s);
    step.done ? AppText::setRoles(title, {AppText::Role::muted, AppText::Role::struck})
              : AppText::setRole(title, AppText::Role::strong);
    auto *hint = new QLabel(step.hint, row);
    hint->setWordWrap(true);
    AppText::setRole(hint, AppText::Role::muted);
    texts->addWidget(title);
    texts->addWidget(hint);
    layout->addLayout(texts, 1);
    if (!step.done) {
        auto *doIt = new QPushButton(u"Do it"_s, row);
        doIt->setObjectName(u"doIt"_s);
        doIt->setAccessibleName(u"Do it: "_s + step.title);
        AppButtons::apply(doIt, AppButtons::Style::tonal);
        // The click comes long after this call, when the referenced step may no longer exist, so
        // the handler keeps a copy.
        const SetupStep kept = step;
        connect(doIt, &QPushButton::clicked, this, [this, kept] { follow(kept); });
        layout->addWidget(doIt);
    }
    return row;
}

} // namespace orvane

#include "moc_setup_screen.cpp"
