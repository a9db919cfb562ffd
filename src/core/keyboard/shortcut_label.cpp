/*
 * Draws a button's icon, text and shortcut key as child labels laid over the button. `render`
 * brings the key, the accessible names and the button's minimum width up to date; it runs on
 * construction, on placing, on a new spoken text and on each preferences change. `isKeyShown`
 * decides for both the drawn key and the spoken one, so the two agree.
 */
#include "core/keyboard/shortcut_label.h"

#include "core/keyboard/keyboard_prefs_cubit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace orvane {

ShortcutLabel::ShortcutLabel(const QString &text, AppCommand command, KeyboardPrefsCubit *prefs, bool primary,
                             bool always, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_command(command)
    , m_prefs(prefs)
    , m_primary(primary)
    , m_always(always)
    , m_iconLabel(new QLabel(this))
    , m_textLabel(new QLabel(text, this))
    , m_keyLabel(new QLabel(this))
{
    // Clicks and hovering pass through to the button underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The icon and text get a layout of their own, to sit closer together (6) than the text and
    // the key (12).
    auto *label = new QHBoxLayout;
    label->setSpacing(6);
    m_iconLabel->hide();
    label->addWidget(m_iconLabel);
    label->addWidget(m_textLabel);
    layout->addLayout(label);
    layout->addWidget(m_keyLabel);
    QFont keyFont = m_keyLabel->font();
    keyFont.setPointSize(11);
    keyFont.setWeight(QFont::Medium);
    m_keyLabel->setFont(keyFont);
    auto *opacity = new QGraphicsOpacityEffect(m_keyLabel);
    opacity->setOpacity(0.72);
    m_keyLabel->setGraphicsEffect(opacity);
    if (m_prefs)
        connect(m_prefs, &HolderBase::changed, this, &ShortcutLabel::render);
    render();
}

void ShortcutLabel::placeIn(QAbstractButton *button, const QIcon &icon)
{
    m_button = button;
    button->setText(QString());
    if (!icon.isNull()) {
        m_iconLabel->setPixmap(icon.pixmap(button->iconSize(), devicePixelRatioF()));
        m_iconLabel->show();
    }
    // A layout the button already has is reused, since a widget can have only one.
    auto *layout = button->layout();
    if (!layout) {
        layout = new QHBoxLayout(button);
        layout->setContentsMargins(12, 0, 12, 0);
    }
    layout->addWidget(this);
    render();
}

// A command without a key shows none, even with `m_always`. In Keyboard First a button that is not
// primary gives false.
bool ShortcutLabel::isKeyShown() const
{
    if (!m_prefs)
        return false;
    const auto &prefs = m_prefs->state();
    if (!prefs.keyOf(m_command))
        return false;
    return m_always || prefs.mode == KeyboardMode::keyboardOnly
        || (prefs.mode == KeyboardMode::keyboardFirst && m_primary);
}

// Gives the key whether or not it is shown; `render` makes that choice. Parts "Ctrl" and "S"
// become "Ctrl S" here and "Ctrl + S" in the accessible text.
QString ShortcutLabel::keyText() const
{
    const auto key = m_prefs ? m_prefs->state().keyOf(m_command) : std::nullopt;
    return key ? key->parts().join(QLatin1Char(' ')) : QString();
}

void ShortcutLabel::setSpokenText(const QString &text)
{
    m_spoken = text;
    render();
}

QString ShortcutLabel::accessibleText() const
{
    const QString name = m_spoken.isEmpty() ? m_text : m_spoken;
    if (!isKeyShown())
        return name;
    // `isKeyShown` returned true, so both the preferences and the key exist here.
    const auto key = m_prefs->state().keyOf(m_command);
    return QString(name + QStringLiteral(", shortcut ") + key->parts().join(QStringLiteral(" + ")));
}

void ShortcutLabel::render()
{
    const bool shown = isKeyShown();
    m_keyLabel->setText(shown ? keyText() : QString());
    // A hidden label takes no room in the layout, so the button can be narrower without a key.
    m_keyLabel->setVisible(shown);
    setAccessibleName(accessibleText());
    if (m_button)
        m_button->setAccessibleName(accessibleText());
    fitButton();
}

void ShortcutLabel::fitButton()
{
    // The 24 matches the left and right margins of 12 that `placeIn` sets on a layout it creates.
    if (m_button)
        m_button->setMinimumWidth(sizeHint().width() + 24);
}

bool ShortcutLabel::event(QEvent *event)
{
    // The base class handles the event first, so the width is measured after that.
    const bool handled = QWidget::event(event);
    // The texts' size changes after the label is placed too (a style sheet's bold font, a new key): the
    // button widens with them instead of cutting them off.
    if (event->type() == QEvent::LayoutRequest)
        fitButton();
    return handled;
}

} // namespace orvane

#include "moc_shortcut_label.cpp"
