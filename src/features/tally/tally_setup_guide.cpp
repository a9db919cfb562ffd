/*
 * Shows the six set-up steps and keeps each one in line with the connector's state. The
 * constructor builds the fixed texts, the buttons and the steps, then binds render() to the cubit;
 * later changes to steps, badges and buttons are made there. Clicks go to the cubit or open the
 * settings dialog, and nothing is updated in the click handlers themselves. Whether a step is
 * done, current or still to do is decided by TallyTexts::guideSteps(); most badge words are put
 * together here.
 */
#include "features/tally/tally_setup_guide.h"

#include "features/tally/tally_settings_dialog.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/helper_text.h"
#include "shared/inline_spinner.h"
#include "shared/open_dialog.h"
#include "shared/status_badge.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using TallyTexts::StepState;

namespace {

// The circle of a step and the line down to the next one.
class StepMarker : public QWidget
{
public:
    StepMarker(int number, bool last, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
        , m_last(last)
    {
        setFixedWidth(28);
        // Room for the circle at least. The row may stretch the marker taller, and paintEvent()
        // uses the extra height for the line.
        setMinimumHeight(28);
    }
    void setState(StepState state)
    {
        m_state = state;
        // Asks for a repaint; colours and figure are worked out from m_state in paintEvent().
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor done = AppColors::success();
        const QColor pale = AppColors::hairline();
        if (!m_last) {
            // The line takes the colour of this step, not of the next one, so it turns green only
            // below a finished step. It starts at y = 28, where the circle ends, and runs at x =
            // 14, the circle's middle.
            p.setPen(QPen(m_state == StepState::done ? done : pale, 2));
            p.drawLine(14, 28, 14, height());
        }
        const QColor fill = m_state == StepState::done ? done
            : m_state == StepState::current            ? AppColors::primary()
                                                       : pale;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRect(0, 0, 28, 28));
        // White is for the two strong fills; on the pale circle of a step still to do the figure
        // is muted instead.
        p.setPen(m_state == StepState::todo ? AppColors::muted() : QColor(Qt::white));
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        // A finished step shows a tick in place of its number.
        p.drawText(QRect(0, 0, 28, 28), Qt::AlignCenter,
                   m_state == StepState::done ? QStringLiteral("✓") : QString::number(m_number));
    }

private:
    int m_number;
    bool m_last;
    StepState m_state = StepState::todo;
};

} // namespace

// One step: the marker on the left, and on the right the heading with its badge, the text and any
// buttons. Texts and buttons are fixed when it is made; set() changes the rest at every render.
// State and tone are also stored, so the guide's stepState() and stepTone() can answer from them.
struct TallySetupGuide::Step : QWidget
{
    Step(int number, const QString &title, const QString &text, QList<QWidget *> controls, bool last,
         QWidget *parent)
        : QWidget(parent)
        , marker(new StepMarker(number, last, this))
        , badge(new StatusBadge(QString(), BadgeTone::neutral, this))
    {
        setObjectName(QStringLiteral("tallyGuideStep%1").arg(number));
        auto *row = new QHBoxLayout(this);
        // The 20 pixels part this step from the next; the last step has nothing below it to part
        // from.
        row->setContentsMargins(0, 0, 0, last ? 0 : 20);
        row->setSpacing(12);
        row->addWidget(marker);
        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        auto *head = new QHBoxLayout;
        auto *heading = new QLabel(title, this);
        AppText::setRole(heading, AppText::Role::strong);
        head->addWidget(heading);
        head->addWidget(badge);
        head->addStretch(1);
        column->addLayout(head);
        auto *body = new HelperText(text, this);
        body->setWordWrap(true);
        column->addWidget(body);
        if (!controls.isEmpty()) {
            auto *buttons = new QHBoxLayout;
            for (QWidget *c : controls)
                buttons->addWidget(c);
            buttons->addStretch(1);
            column->addLayout(buttons);
        }
        // Joining the column to the row makes this step the parent of the widgets in the nested
        // layouts, so buttons made as children of the guide move to the step that shows them.
        row->addLayout(column, 1);
        opacity = new QGraphicsOpacityEffect(this);
        opacity->setOpacity(1.0);
        // The step takes ownership of the effect, which covers everything inside it: marker, texts
        // and buttons fade together.
        setGraphicsEffect(opacity);
    }

    // An empty status hides the badge, so a step with nothing to tell shows only its heading.
    void set(StepState s, const QString &status, bool problem)
    {
        state = s;
        marker->setState(s);
        badge->setText(status);
        badge->setVisible(!status.isEmpty());
        // A problem wins over the state: a finished step with a problem keeps its green marker but
        // gets a red badge.
        tone = problem ? BadgeTone::danger : s == StepState::done ? BadgeTone::success : BadgeTone::neutral;
        setBadgeLook(badge, BadgeShape::step, tone);
        // This only dims the step. Its buttons still work unless render() disables them.
        opacity->setOpacity(s == StepState::todo ? 0.6 : 1.0);
    }

    StepMarker *marker;
    StatusBadge *badge;
    QGraphicsOpacityEffect *opacity = nullptr;
    StepState state = StepState::todo;
    BadgeTone tone = BadgeTone::neutral;
};

// The order of building matters: the buttons must exist before the table that lists them, and all
// six steps before the first render(), which writes to each of them.
TallySetupGuide::TallySetupGuide(std::shared_ptr<TallyConnectorCubit> cubit, std::function<QString()> email,
                                 QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit), BoundHolder<TallyConnectorCubit>::Tie::borrowed)
    , m_email(std::move(email))
{
    setObjectName(QStringLiteral("tallySetupGuide"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *intro = new HelperText(
        QStringLiteral(
            "Each company in TallyPrime becomes a company in this app, on the web and on your phone. "
            "Follow the steps once; after that it syncs by itself. Your Tally companies, with how each "
            "sync went, are listed under the steps."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // Badge and text share one container, so render() shows or hides both with a single call.
    m_elsewhere = new QWidget(this);
    m_elsewhere->setObjectName(QStringLiteral("tallyElsewhere"));
    auto *elsewhere = new QVBoxLayout(m_elsewhere);
    elsewhere->setContentsMargins(0, 0, 0, 0);
    elsewhere->addWidget(new StatusBadge(QStringLiteral("Another connector on this PC is syncing Tally"),
                                         BadgeTone::info, m_elsewhere),
                         0, Qt::AlignLeft);
    auto *elsewhereText =
        new HelperText(QStringLiteral("The Tally Connector is open on this PC and is syncing Tally "
                                      "already. This app takes over within half a minute if it is "
                                      "closed."),
                       m_elsewhere);
    elsewhereText->setWordWrap(true);
    elsewhere->addWidget(elsewhereText);
    layout->addWidget(m_elsewhere);

    auto button = [this](const QString &label, const char *icon) {
        auto *b = new QPushButton(AppIcons::named(QString::fromLatin1(icon)), label, this);
        AppButtons::apply(b, AppButtons::Style::outlined);
        b->setAccessibleName(label);
        return b;
    };
    m_check = button(QStringLiteral("Check connection"), "cloud_done");
    m_settings = button(QStringLiteral("Connection settings"), "settings");
    // Made in the order the steps show them, which is the order Tab goes through them.
    m_sync = button(QStringLiteral("Sync now"), "sync");
    AppButtons::apply(m_sync, AppButtons::Style::filled);
    // A small spinner inside "Sync now" while a sync runs.
    m_spinner = new InlineSpinner(QColor(Qt::white), m_sync);
    // This layout lies over what the button paints itself: the spinner sits 10 pixels from the
    // left edge while the button goes on drawing its own label.
    auto *inside = new QHBoxLayout(m_sync);
    inside->setContentsMargins(10, 0, 0, 0);
    inside->addWidget(m_spinner, 0, Qt::AlignVCenter);
    inside->addStretch(1);
    m_spinner->hide();
    m_scheduleSettings = button(QStringLiteral("Connection settings"), "settings");
    connect(m_check, &QPushButton::clicked, this, [this] { m_cubit->refresh(); });
    connect(m_settings, &QPushButton::clicked, this, &TallySetupGuide::openSettings);
    connect(m_scheduleSettings, &QPushButton::clicked, this, &TallySetupGuide::openSettings);
    connect(m_sync, &QPushButton::clicked, this, [this] { m_cubit->syncAll(true); });

    // The position in this table ties everything together: entry i becomes m_steps[i], gets
    // states[i] in render() and shows the number i + 1. Adding or moving an entry means changing
    // the array sizes, guideSteps() and the set() calls in render() as well.
    const struct
    {
        const char *title;
        const char *text;
        QList<QWidget *> controls;
    } steps[] = {
        {"Install the connector on the Tally PC",
         "On the computer where TallyPrime is installed, install the Tally Connector "
         "(TallyConnector-Setup.exe) and "
         "open it. The Windows billing app has the same connector built in, so with that app nothing else is "
         "needed.",
         {}},
        {"Sign in with this account",
         "Use the same login in the connector, on the web and on your phone, so they all see the same "
         "companies.",
         {}},
        {"Let Tally answer the connector",
         "1. Open TallyPrime.\n2. Press F1 (Help) › Settings › Connectivity.\n3. Set \"TallyPrime acts as\" "
         "to Both "
         "and \"Port\" to 9000. Press Ctrl+A to save.\n4. If Windows Firewall asks, allow TallyPrime.\n5. "
         "Press "
         "Check connection. Tally on another PC or port? Change it in Connection settings.",
         {m_check, m_settings}},
        {"Open your companies in Tally and sync",
         "In TallyPrime press F3 (Company) › Select Company and open each company you want here; several can "
         "be "
         "open at once. A company opened in Tally is seen within half a minute and synced. The first sync "
         "sends "
         "everything; after that only what changed.",
         {m_sync}},
        {"Choose when to sync",
         "Every few minutes keeps the web and the phone close to Tally; or once a day at a set time. Syncing "
         "runs "
         "while the Tally Connector (or the Windows billing app) is open on the Tally PC; it can stay "
         "minimised.",
         {m_scheduleSettings}},
        {"Work in the company in this app",
         "Press Open on a company below, or pick it in the company switcher: its parties, items, sales, "
         "purchases, "
         "payments, cash, bank and reports are on the usual screens. Sales, purchases, payments and expenses "
         "made "
         "there go into Tally; parties, items and ledgers are added in Tally.",
         {}},
    };
    for (int i = 0; i < 6; ++i) {
        // The texts hold characters such as "›", so they are decoded as UTF-8. Index 5 is the last
        // step and draws no line below its circle.
        m_steps[i] = new Step(i + 1, QString::fromUtf8(steps[i].title), QString::fromUtf8(steps[i].text),
                              steps[i].controls, i == 5, this);
        layout->addWidget(m_steps[i]);
    }
    m_cubit.bind(this, &TallySetupGuide::render);
    // The binding is for changes still to come; this call fills the steps from the state the cubit
    // already has.
    render(m_cubit->state());
}

// Writes the whole guide from the given state and keeps nothing from the render before, so it may
// run any number of times.
void TallySetupGuide::render(const TallyConnectorState &state)
{
    const std::array<StepState, 6> states = TallyTexts::guideSteps(state);
    const TallyConnectorSettings &settings = state.settings;
    const QString address = settings.host + QLatin1Char(':') + QString::number(settings.port);
    const bool connected = state.connection == TallyConnection::connected;
    const bool checking = state.connection == TallyConnection::checking;

    m_elsewhere->setVisible(state.elsewhere);
    m_steps[0]->set(states[0], QStringLiteral("Installed: the connector is built into this Windows app"),
                    false);
    // The e-mail is asked for again at each render. The check is needed because calling an empty
    // std::function throws.
    m_steps[1]->set(states[1], QStringLiteral("Signed in as ") + (m_email ? m_email() : QString()), false);

    QString connection;
    bool problem = false;
    // An unknown connection leaves the text empty, which hides the badge. When connected without a
    // known version, "TallyPrime" stands in: with port 9000 the badge reads "Tally connected ·
    // TallyPrime · ", then the host and ":9000".
    switch (state.connection) {
    case TallyConnection::unknown:
        break;
    case TallyConnection::checking:
        connection = QStringLiteral("Checking for connection…");
        break;
    case TallyConnection::connected:
        connection = QStringLiteral("Tally connected · ")
            + state.version.value_or(QStringLiteral("TallyPrime")) + QStringLiteral(" · ") + address;
        break;
    case TallyConnection::notRunning:
        connection = QStringLiteral("Tally is not answering on ") + address;
        problem = true;
        break;
    }
    m_steps[2]->set(states[2], connection, problem);

    QString companies;
    // The flag is used again for the next step, so a failed connection must not carry over.
    problem = false;
    // Without a connection the badge stays hidden. A running sync is looked at before the empty
    // list, so "No company is open in Tally" is not shown as a problem during a sync.
    if (connected) {
        if (state.syncing) {
            companies = QStringLiteral("Syncing…");
        } else if (state.tallyCompanies.isEmpty()) {
            companies = QStringLiteral("No company is open in Tally");
            problem = true;
        } else {
            // The two numbers count different lists: companies open in Tally now, and linked
            // companies that have ever synced. "1 open in Tally · 3 synced" is therefore possible.
            companies = QStringLiteral("%1 open in Tally · %2 synced")
                            .arg(state.tallyCompanies.size())
                            .arg(TallyTexts::syncedCount(state));
        }
    }
    m_steps[3]->set(states[3], companies, problem);
    m_steps[4]->set(states[4], settings.scheduleText() + QStringLiteral(" while the app is open"), false);
    m_steps[5]->set(states[5], QString(), false);

    m_check->setEnabled(!checking && !state.syncing);
    m_sync->setText(state.syncing ? QStringLiteral("Syncing…") : QStringLiteral("Sync now"));
    // The icon makes way for the spinner, which is shown over the same button.
    m_sync->setIcon(state.syncing ? QIcon() : AppIcons::named(QStringLiteral("sync")));
    m_spinner->setVisible(state.syncing);
    // A sync needs a connection and at least one open company. A push under way also blocks the
    // button, though the label then stays "Sync now".
    m_sync->setEnabled(!state.syncing && !state.pushing && connected && !state.tallyCompanies.isEmpty());
}

TallyTexts::StepState TallySetupGuide::stepState(int number) const
{
    // Steps are numbered from 1 and the array from 0. With at(), a number outside 1 to 6 throws
    // instead of reading past the array.
    return m_steps.at(number - 1)->state;
}

QString TallySetupGuide::stepStatus(int number) const
{
    const Step *step = m_steps.at(number - 1);
    // isHidden() tells whether the badge itself was hidden by set(). isVisible() would also be
    // false while the window is not on screen.
    return step->badge->isHidden() ? QString() : step->badge->text();
}

BadgeTone TallySetupGuide::stepTone(int number) const
{
    return m_steps.at(number - 1)->tone;
}

bool TallySetupGuide::showsElsewhere() const
{
    // Asks for the container's own flag, so the answer holds before the guide is on screen too.
    return !m_elsewhere->isHidden();
}

void TallySetupGuide::openSettings()
{
    // The dialog is given the guide's cubit instead of one of its own, so both work on the same
    // connector state.
    openDialog(new TallySettingsDialog(m_cubit.shared(), window()), this);
}

} // namespace orvane

#include "moc_tally_setup_guide.cpp"
