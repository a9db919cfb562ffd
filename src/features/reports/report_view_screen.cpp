/*
 * Shows one report by turning each state of the report cubit into widgets. The constructor binds
 * render() and starts the load; render() shows a waiting view until the report's definition is
 * there, builds the page at the first definition and then updates it, choosing what the body
 * shows. Input goes the other way: the selector, the period bar, Retry and pull to refresh call
 * the cubit, and the page changes only when a new state reaches render(). Chart and table share
 * one choice holder. Export and print read the cubit's state, not the widgets.
 */
#include "features/reports/report_view_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "features/reports/chart_choice_cubit.h"
#include "features/reports/report_chart_card.h"
#include "features/reports/report_table.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/elided_label.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/file_io.h"
#include "shared/flow_layout.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/period_filter_bar.h"
#include "shared/pull_to_refresh.h"
#include "shared/report_cell.h"
#include "shared/report_pdf.h"
#include "shared/state_switcher.h"
#include "shared/table_export.h"
#include "shared/waiting_view.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The widest a summary figure card grows before its label and figure are cut.
constexpr int kFigureCardWidth = 320;

// The header line: the back button and the title on the left, the buttons on the right; when the title
// would have too little room beside the buttons, the buttons move to a second line.
class WrappingHeader : public QWidget
{
public:
    using QWidget::QWidget;

    // Has to be called once before the header is shown or resized, because resizeEvent() uses the
    // grid and the widgets without a null test. Column 1 gets the stretch, so the title takes
    // whatever the other two leave.
    void place(QWidget *back, QWidget *title, QWidget *buttons)
    {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(8);
        m_back = back;
        m_title = title;
        m_buttons = buttons;
        m_grid->addWidget(back, 0, 0);
        m_grid->addWidget(title, 0, 1);
        m_grid->setColumnStretch(1, 1);
        arrange(false);
    }
    bool wrapped() const { return m_wrapped; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The room the title would have with the buttons beside it, worked out from size hints so
        // that the answer does not depend on the present arrangement and cannot flip back and
        // forth. With a back button of 30, buttons of 250 and spacing 8, a width of 600 leaves 304
        // and stays on one line, while 440 leaves 144 and wraps.
        const int room = width() - m_back->sizeHint().width() - m_buttons->sizeHint().width()
            - 2 * m_grid->horizontalSpacing();
        arrange(room < kTitleRoom);
    }

private:
    // Least title width in pixels; exactly 180 still counts as enough.
    static constexpr int kTitleRoom = 180;

    void arrange(bool wrap)
    {
        // The first call passes false while m_wrapped is already false, so the indexOf() test is
        // what lets it through to place the buttons. After that, a resize that changes nothing
        // stops here.
        if (m_grid->indexOf(m_buttons) >= 0 && wrap == m_wrapped)
            return;
        m_wrapped = wrap;
        // Takes the buttons out of the layout only; they stay children of the header and go
        // straight into their new cell.
        m_grid->removeWidget(m_buttons);
        if (wrap)
            m_grid->addWidget(m_buttons, 1, 0, 1, 3, Qt::AlignRight);
        else
            m_grid->addWidget(m_buttons, 0, 2);
    }

    QGridLayout *m_grid = nullptr;
    QWidget *m_back = nullptr;
    QWidget *m_title = nullptr;
    QWidget *m_buttons = nullptr;
    bool m_wrapped = false;
};

// The frame has no parent yet: the caller must hand it to a layout or a switcher, which then owns
// it.
QFrame *cardFrame(const QString &name)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    AppSurface::set(frame, AppSurface::Kind::card);
    return frame;
}

} // namespace

ReportViewScreen::ReportViewScreen(std::shared_ptr<ReportCubit> cubit, Services services, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_choice(std::make_shared<ChartChoiceCubit>())
    , m_services(std::move(services))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_switcher = new StateSwitcher;
    // The print key prints the shown result; the refresh key runs the report again.
    auto *scope = new KeyboardScope(QStringLiteral("Report"),
                                    {{AppCommand::print,
                                      [this] {
                                          print();
                                      }},
                                     {AppCommand::refresh,
                                      [this] {
                                          m_cubit->load();
                                      }}},
                                    m_switcher, this);
    // Printing waits for the result: before it has loaded the print key is not offered.
    scope->setAvailableWhen({AppCommand::print},
                            [this] { return bool(m_services.preview) && m_cubit->state().data.has_value(); });
    column->addWidget(scope);
    // Bound before load(), so that no change made by the load is missed. The render() in between
    // draws the state the cubit already has.
    m_cubit.bind(this, &ReportViewScreen::render);
    render();
    m_cubit->load();
}

// Defined here, where the types that the header only forward-declares are complete.
ReportViewScreen::~ReportViewScreen() = default;

// Called by render() when there is no page yet. It creates the widgets mostly empty and leaves the
// texts, visibility and data to render(). Until it has run, the widget pointers are null, which is
// why summaryTexts(), headerWrapped() and resultOpacity() test them.
void ReportViewScreen::build()
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *header = new WrappingHeader(inner);
    auto *back = new QToolButton(header);
    back->setIcon(AppIcons::named(QStringLiteral("arrow_back"), AppColors::ink()));
    back->setToolTip(QStringLiteral("All reports"));
    back->setAccessibleName(QStringLiteral("All reports"));
    back->setAutoRaise(true);
    // Without a navigation function the click does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_services.go)
            m_services.go(QStringLiteral("/reports"));
    });
    m_title = new ElidedLabel(QString(), header);
    AppText::setRole(m_title, AppText::Role::display);
    auto *buttons = new QWidget(header);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_export = new QPushButton(AppIcons::named(QStringLiteral("table_chart")),
                               QStringLiteral("Export to Excel"), buttons);
    AppButtons::apply(m_export, AppButtons::Style::outlined);
    m_print = new QPushButton(AppIcons::named(QStringLiteral("print"), Qt::white),
                              QStringLiteral("Print / PDF"), buttons);
    AppButtons::apply(m_print, AppButtons::Style::filled);
    m_export->setAccessibleName(m_export->text());
    m_print->setAccessibleName(m_print->text());
    connect(m_export, &QPushButton::clicked, this, &ReportViewScreen::exportToExcel);
    connect(m_print, &QPushButton::clicked, this, &ReportViewScreen::print);
    // Set once, as the services do not change after construction. The print key is held back by
    // the same test in the scope's condition.
    m_print->setVisible(bool(m_services.preview));
    buttonRow->addWidget(m_export);
    buttonRow->addWidget(m_print);
    header->place(back, m_title, buttons);
    m_header = header;
    column->addWidget(header);

    m_selectorCard = cardFrame(QStringLiteral("selectorCard"));
    auto *selector = new QHBoxLayout(m_selectorCard);
    selector->setContentsMargins(16, 10, 16, 10);
    m_selectorLabel = new QLabel(m_selectorCard);
    selector->addWidget(m_selectorLabel);
    m_selector = new QComboBox(m_selectorCard);
    m_selector->setMinimumWidth(260);
    // A long name is cut with an ellipsis rather than widening the page.
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_selector->setMinimumContentsLength(24);
    m_selectorLabel->setBuddy(m_selector);
    selector->addWidget(m_selector, 1);
    column->addWidget(m_selectorCard);
    // activated comes only from the user's own choice, not from setCurrentIndex(), so refilling
    // the box in renderSelector() does not report back to the cubit. The "All parties" entry
    // carries a null id and becomes "no selection".
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_selector->itemData(index);
        m_cubit->selectionChanged(id.isNull() ? std::nullopt : std::optional<QString>(id.toString()));
    });

    // Starts from the cubit's range; render() passes on later differences.
    m_period = new PeriodFilterBar(m_cubit->state().range,
                                   [this](const PeriodRange &range) { m_cubit->rangeChanged(range); });
    column->addWidget(m_period);

    m_body = new StateSwitcher(inner);
    column->addWidget(m_body, 1);

    // The result: summary figures, then the chart and the table (dimmed while a new run loads).
    // Kept by the switcher, which shows it once there is a result: a page left before (awaiting a selection,
    // or still loading) takes it away with itself.
    m_result = new QWidget(m_body);
    // It is a child of the switcher but not yet one of its pages, so without this it would appear
    // together with its parent.
    m_result->hide();
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(12);
    m_summary = new QWidget(m_result);
    m_summaryRow = new FlowLayout(m_summary, 12);
    m_summaryRow->setContentsMargins(0, 0, 0, 0);
    result->addWidget(m_summary);
    auto *dimmed = new QWidget(m_result);
    auto *dimColumn = new QVBoxLayout(dimmed);
    dimColumn->setContentsMargins(0, 0, 0, 0);
    dimColumn->setSpacing(12);
    // The chart and the table get the same holder, which is how a selection in one reaches the
    // other.
    m_chart = new ReportChartCard(m_choice.shared(), dimmed);
    dimColumn->addWidget(m_chart);
    auto *tableCard = cardFrame(QStringLiteral("reportTableCard"));
    auto *tableColumn = new QVBoxLayout(tableCard);
    m_table = new ReportTable(m_choice.shared(), tableCard);
    tableColumn->addWidget(m_table);
    dimColumn->addWidget(tableCard);
    // A graphics effect covers a widget with all its children, so one effect on this wrapper dims
    // the chart and the table together while the summary, which lies outside it, keeps full
    // strength.
    m_dim = new QGraphicsOpacityEffect(dimmed);
    m_dim->setOpacity(1.0);
    dimmed->setGraphicsEffect(m_dim);
    result->addWidget(dimmed, 1);
    column->addStretch(0);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    // The refresh callback holds the cubit itself rather than this screen, so it does not depend
    // on the screen's lifetime.
    auto cubit = m_cubit.shared();
    m_page = new PullToRefresh(scroll, [cubit]() { return cubit->load(); });
    // Shown as kept because render() can swap it for the waiting view and later bring the same
    // page back.
    m_switcher->showKept(QStringLiteral("content"), m_page);
}

// The cases are tested in a fixed order and the first match wins: no definition, failure, awaiting
// a selection, no data, result. Header, selector and period are updated before the body's cases,
// so they stay in step whatever the body shows. A failure comes before the data test and therefore
// replaces an older result.
void ReportViewScreen::render()
{
    const ReportState &s = m_cubit->state();
    auto cubit = m_cubit.shared();
    // Without a definition neither the title nor the need for a selector or period is known, so
    // the waiting view takes the whole screen.
    if (!s.def) {
        showWaiting(*m_switcher, s.status, s.error, [cubit] { cubit->load(); });
        return;
    }
    // The first definition builds the page; later calls only put it back if the waiting view has
    // taken its place.
    if (!m_page)
        build();
    else if (m_switcher->key() != QLatin1String("content"))
        m_switcher->showKept(QStringLiteral("content"), m_page);

    const ReportDef &def = *s.def;
    m_title->setFullText(def.title);
    // Both depend on the data alone, so a new run that keeps the old result leaves them usable.
    m_export->setEnabled(s.data.has_value());
    m_print->setEnabled(s.data.has_value());
    renderSelector(s);
    m_period->setVisible(def.needsPeriod());
    // When the change came from the bar itself the ranges already agree, and the bar is left
    // alone.
    if (m_period->range() != s.range)
        m_period->setRange(s.range);

    if (s.status == LoadStatus::failure) {
        m_body->show(
            QStringLiteral("failure"),
            new ErrorRetry(s.error.value_or(QStringLiteral("Could not load")), [cubit] { cubit->load(); }));
        return;
    }
    if (s.awaitingSelection()) {
        QString title;
        if (def.needsParty())
            title = QStringLiteral("Select a party to see its statement");
        else
            title = QStringLiteral("Select ")
                + (def.needsItem() ? QStringLiteral("an item") : QStringLiteral("a bank account"));
        // Added only when there is nothing to choose from. For a report that needs an item and has
        // no options, the card reads "Select an item" with "You have no products yet."; with
        // options the message stays unset.
        std::optional<QString> message;
        if (s.options.isEmpty()) {
            message = QStringLiteral("You have no ")
                + (def.needsParty()      ? QStringLiteral("parties")
                       : def.needsItem() ? QStringLiteral("products")
                                         : QStringLiteral("bank accounts"))
                + QStringLiteral(" yet.");
        }
        auto *frame = cardFrame(QStringLiteral("awaitingCard"));
        auto *layout = new QVBoxLayout(frame);
        layout->addWidget(new EmptyState(AppIcons::named(QStringLiteral("touch_app")), title, message));
        m_body->show(QStringLiteral("awaiting"), frame);
        return;
    }
    if (!s.data) {
        // Further states during the same load keep the view that is already up instead of starting
        // a new one.
        if (m_body->key() != QLatin1String("loading"))
            m_body->show(QStringLiteral("loading"), new LoadingView);
        return;
    }
    if (m_body->key() != QLatin1String("result"))
        m_body->showKept(QStringLiteral("result"), m_result);
    // A state that changes only the status carries equal data, so the cards, chart and table are
    // not filled again. m_shown starts empty and so differs from the first result.
    if (m_shown != s.data) {
        m_shown = s.data;
        renderResult(*s.data);
    }
    // Reached only with data present: half strength marks an older result while the next one
    // loads, and the first state that is no longer loading restores it.
    m_dim->setOpacity(s.status == LoadStatus::loading ? 0.5 : 1.0);
}

// Refills the box only when its key changes, so other state changes do not disturb it. The label
// and the card's visibility are updated before that test.
void ReportViewScreen::renderSelector(const ReportState &s)
{
    const ReportDef &def = *s.def;
    m_selectorCard->setVisible(def.hasSelector());
    if (!def.hasSelector())
        return;
    m_selectorLabel->setText(def.selectorLabel());
    m_selector->setAccessibleName(def.selectorLabel());
    // Selection "p7" among 12 choices gives "sel-p7-12", and no selection gives "sel--12". The
    // stored key starts empty, so the first call for a report with a selector always fills the
    // box.
    const QString key = QStringLiteral("sel-") + s.selectedId.value_or(QString()) + QLatin1Char('-')
        + QString::number(s.options.size());
    if (key == m_selectorKey)
        return;
    // Built again from scratch whenever the selection or the number of choices changes.
    m_selectorKey = key;
    // Clearing and adding entries move the current index; blocked until return, so that nobody
    // listening takes this for a choice.
    const QSignalBlocker block(m_selector);
    m_selector->clear();
    // The null id is what the activated handler turns into "no selection". The entry must come
    // first, since index 0 stands for it below.
    if (!def.selectionRequired())
        m_selector->addItem(QStringLiteral("All parties"), QVariant());
    for (const ReportOption &option : s.options)
        m_selector->addItem(option.second, option.first);
    // Stays -1, an empty box, when a required selection has not been made or the selected id is
    // not among the choices. With "All parties" at 0 and options a and b after it, a selected b
    // gives 2.
    int index = -1;
    if (s.selectedId)
        index = m_selector->findData(*s.selectedId);
    else if (!def.selectionRequired())
        index = 0;
    m_selector->setCurrentIndex(index);
}

void ReportViewScreen::renderResult(const ReportData &data)
{
    // takeAt() hands over only the layout item; the card is still a child of the summary. It is
    // hidden at once because deleteLater() waits for the event loop, and the old cards would
    // otherwise show beside the new ones.
    while (QLayoutItem *item = m_summaryRow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const ReportFigure &figure : data.summary) {
        // A figure without a value is formatted as a JSON null of its type.
        const QString shown = reportCell(figure.value.value_or(QJsonValue()), figure.type);
        auto *card = cardFrame(QStringLiteral("figureCard"));
        // Holds the full text, as the labels in the card may be cut. summaryTexts() reads this
        // property back.
        card->setProperty("figure", QString(figure.label + QStringLiteral(": ") + shown));
        card->setAccessibleName(figure.label + QStringLiteral(": ") + shown);
        // One line each: a long label or figure is cut with an ellipsis inside a card of bounded width, and
        // the cards wrap onto further rows.
        card->setMaximumWidth(kFigureCardWidth);
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(12, 8, 12, 8);
        auto *label = new ElidedLabel(figure.label, card);
        label->setObjectName(QStringLiteral("figureLabel"));
        AppText::setRoles(label, {AppText::Role::muted, AppText::Role::caption});
        auto *value = new ElidedLabel(shown, card);
        value->setObjectName(QStringLiteral("figureValue"));
        AppText::setRole(value, AppText::Role::display);
        layout->addWidget(label);
        layout->addWidget(value);
        m_summaryRow->addWidget(card);
    }
    // Hidden when empty, so that it leaves no gap above the chart.
    m_summary->setVisible(!data.summary.isEmpty());
    m_chart->setData(data);
    m_table->setData(data);
}

// Follows the order of the layout, which is that of the figures. Empty before build() has run.
QStringList ReportViewScreen::summaryTexts() const
{
    QStringList out;
    if (!m_summaryRow)
        return out;
    for (int i = 0; i < m_summaryRow->count(); ++i) {
        if (QWidget *w = m_summaryRow->itemAt(i)->widget())
            out.append(w->property("figure").toString());
    }
    return out;
}

bool ReportViewScreen::headerWrapped() const
{
    // The cast is sound because build() is the only place that sets m_header, and it stores a
    // WrappingHeader. That type is local to this source file, so the class can hold it only as a
    // plain QWidget.
    return m_header && static_cast<WrappingHeader *>(m_header.data())->wrapped();
}

double ReportViewScreen::resultOpacity() const
{
    // Before the page is built there is nothing dimmed, which counts as full strength.
    return m_dim ? m_dim->opacity() : 1.0;
}

namespace {

// What the shown result covers (its period, party or bank account) where its subtitle does not say it
// already.
QStringList aboutBeyondSubtitle(const ReportState &state)
{
    // The state must have data; both callers test that first. Lines are compared whole with the
    // trimmed subtitle: subtitle " April " and lines "April" and "Party A" leave only "Party A".
    QStringList out;
    for (const QString &line : state.dataAbout) {
        if (line != state.data->subtitle.trimmed())
            out << line;
    }
    return out;
}

} // namespace

void ReportViewScreen::exportToExcel()
{
    const ReportState &state = m_cubit->state();
    // The button is disabled without data, but this method is public and can be called at any
    // time.
    if (!state.data)
        return;
    const ReportData &data = *state.data;
    TableExport table = reportTable(data);
    // The workbook names the firm, the report, its period and what it is about above the table.
    const QString firm = m_services.firmName ? m_services.firmName() : QString();
    if (!firm.isEmpty())
        table.heading << firm;
    table.heading << data.title;
    if (!data.subtitle.trimmed().isEmpty())
        table.heading << data.subtitle.trimmed();
    table.heading << aboutBeyondSubtitle(state);
    const QString name = table.fileBase() + QStringLiteral(".xlsx");
    // Built in memory before the save dialog opens, so a failure here is reported without first
    // asking for a file name.
    ApiResult<QByteArray> bytes = attemptNow([&table] { return buildXlsx(table); });
    if (!bytes) {
        showError(this, QStringLiteral("Could not save the file."));
        return;
    }
    // The answer may come after this screen has been destroyed; the pointer is then null and the
    // callback stops.
    QPointer<ReportViewScreen> self(this);
    // Told only once the file is written, under the name it was written as: a cancelled dialog says nothing.
    saveBytesFileAs(m_services.dialogs, this, name, bytes.value(), [self](ApiResult<QString> written) {
        if (!self)
            return;
        if (written)
            showSuccess(self, QStringLiteral("Exported ") + written.value());
        else
            showError(self, QStringLiteral("Could not save the file."));
    });
}

namespace {

// The report as a PDF named after its id. A coroutine over copies, so the preview may run it again (Retry)
// after this page has gone.
QCoro::Task<RenderedPdf> reportPrintout(ReportData report, QString firm, QStringList about)
{
    // There is no co_await before this, so the whole PDF is built in one go on the thread that
    // runs the coroutine.
    co_return RenderedPdf {report.id + QStringLiteral(".pdf"), buildReportPdf(report, firm, about)};
}

} // namespace

void ReportViewScreen::print()
{
    const ReportState &state = m_cubit->state();
    // Tested again here because the call need not come from the button, and calling an empty
    // preview function would throw.
    if (!state.data || !m_services.preview)
        return;
    const QString firm = m_services.firmName ? m_services.firmName() : QString();
    // The close path is this report's own page: id "ledger" gives "/reports/ledger". The maker
    // owns copies of the report, firm name and lines, so a later run does not alter a printout
    // already opened.
    m_services.preview(state.data->title, QStringLiteral("/reports/") + state.data->id,
                       [report = *state.data, firm, about = aboutBeyondSubtitle(state)] {
                           return reportPrintout(report, firm, about);
                       });
}

} // namespace orvane

#include "moc_report_view_screen.cpp"
