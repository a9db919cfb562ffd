/*
 * Judges key presses against one expected combination while the box has the focus, and shows the
 * result in a status line. The box filters the application's events and picks out the key events
 * sent to itself; key() then passes them on, swallows them or hands them to the cubit. A change in
 * the cubit leads to render(), which rewrites the status line. Focus changes call render() too,
 * because the waiting text depends on the focus.
 */
#include "features/keyboard_guide/practice_key.h"

#include "core/keyboard/key_chip.h"
#include "core/keyboard/logical_key.h"
#include "features/keyboard_guide/guide_widgets.h"
#include "shared/design/app_colors.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

PracticeKey::PracticeKey(Spec spec, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_cubit(std::make_shared<PracticeCubit>())
{
    setObjectName(QStringLiteral("practiceKey"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Practice: press ") + m_spec.keys.label() + QStringLiteral(" to ")
                      + m_spec.action);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(guideText(QStringLiteral("TRY IT"), 10, AppColors::muted(), QFont::Bold));
    auto *line = new QHBoxLayout;
    line->addWidget(guideText(QStringLiteral("Press"), 13, AppColors::body()));
    line->addWidget(KeyChip::combo(m_spec.keys, true));
    line->addWidget(
        guideText(QStringLiteral("to ") + m_spec.action + QLatin1Char('.'), 13, AppColors::body()), 1);
    column->addLayout(line);
    m_status = guideText(QString(), 12, AppColors::muted());
    m_status->setObjectName(QStringLiteral("practiceStatus"));
    column->addWidget(m_status);
    // Ahead of the shortcut layer (a filter installed later runs first): a judged key never runs a command.
    qApp->installEventFilter(this);
    // The status label must exist by now, since render() reads and writes it.
    m_cubit.bind(this, &PracticeKey::render);
    render();
}

PracticeKey::~PracticeKey()
{
    qApp->removeEventFilter(this);
}

QString PracticeKey::statusText() const
{
    const auto &s = m_cubit->state();
    switch (s.status) {
    case PracticeStatus::correct:
        return QString::fromUtf8("✓ Correct! ") + m_spec.keys.label() + QLatin1Char(' ') + m_spec.done
            + QLatin1Char('.');
    case PracticeStatus::wrong:
        return QStringLiteral("That was ") + (s.last ? s.last->label() : QString())
            + QStringLiteral(". Press ") + m_spec.keys.label() + QStringLiteral(" to ") + m_spec.action
            + QLatin1Char('.');
    case PracticeStatus::waiting:
        break;
    }
    // The prompt differs by focus because without it no key press reaches key().
    return hasFocus() ? QString::fromUtf8("Waiting for key…")
                      : QStringLiteral("Select this box (or Tab to it), then press the key.");
}

void PracticeKey::render()
{
    const QString text = statusText();
    // Pressing the same wrong key twice gives the same text, so nothing is redrawn or announced
    // again.
    if (text == m_status->text())
        return;
    m_status->setText(text);
    const auto status = m_cubit->state().status;
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText,
                     status == PracticeStatus::correct     ? AppColors::success()
                         : status == PracticeStatus::wrong ? AppColors::error()
                                                           : AppColors::muted());
    m_status->setPalette(palette);
    QFont font = m_status->font();
    font.setWeight(status == PracticeStatus::waiting ? QFont::Normal : QFont::DemiBold);
    m_status->setFont(font);
    // Read out by screen readers as each status comes.
    setAccessibleDescription(text);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    update();
}

bool PracticeKey::key(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto combo = KeyCombo::fromEvent(*event);
    // A press that gives no combination is swallowed and leaves the status as it was.
    if (!combo)
        return true;
    const bool matched = *combo == m_spec.keys;
    const bool targetIsTab = m_spec.keys.key == LogicalKey::tab;
    // Read before the press is reported, because pressed() replaces the status that onCorrect
    // depends on.
    const bool done = m_cubit->state().status == PracticeStatus::correct;
    // Escape stays usable by whatever surrounds the box, unless it is the key being practised.
    if (event->key() == Qt::Key_Escape && !matched)
        return false;
    // Repeats are kept out, so a key held down since its judged press does not also trigger the
    // page's action.
    if (!event->isAutoRepeat() && m_spec.passes && m_spec.passes(*combo))
        return false;
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Tab must not trap the focus. With Tab as the target, the first press is judged and turns the
    // box correct; the next one passes and moves the focus on. With another target, Tab passes
    // from the start. Ctrl with Tab is judged in either case.
    if (tab && !combo->ctrl && !(targetIsTab && !done))
        return false;
    // Holding a key down counts as one press; its repeats are swallowed.
    if (event->isAutoRepeat())
        return true;
    m_cubit->pressed(*combo, matched);
    // Runs on the change to correct only. Right, right, wrong, right calls it twice: on the first
    // and the last press.
    if (matched && !done && m_spec.onCorrect)
        m_spec.onCorrect();
    return true;
}

bool PracticeKey::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees events for other objects too, so only those sent
    // to this box count.
    if (watched != this || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    return key(static_cast<QKeyEvent *>(event));
}

void PracticeKey::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    render();
}

void PracticeKey::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    render();
}

void PracticeKey::mousePressEvent(QMouseEvent *)
{
    setFocus(Qt::MouseFocusReason);
}

void PracticeKey::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show takes the focus; showing the box again later leaves it where it is.
    if (m_shown || !m_spec.autofocus)
        return;
    m_shown = true;
    QPointer<PracticeKey> self(this);
    // The focus is set once control is back in the event loop; the box may be hidden by then,
    // hence the second check.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void PracticeKey::paintEvent(QPaintEvent *)
{
    paintKeyFrame(this);
}

} // namespace orvane

#include "moc_practice_key.cpp"
