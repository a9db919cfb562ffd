/*
 * Makes the widgets of the settings cards and ties the editing ones to the draft in both
 * directions. User input goes through `change` to the cubit as an edit on a copy of the draft. A
 * state comes back through `render`, which runs the functions that widgets registered with
 * `onRender` when they were made. A refresh must not pass for user input, so signals are blocked
 * or handlers listen to signals that only the user sets off. Text boxes are refilled only when the
 * state's `rev` changes, which keeps typing from being overwritten.
 */
#include "features/settings/settings_controls.h"

#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shared/helper_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace orvane {

namespace {

const char *const kIdentity = "settingsIdentity";

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppText::setRole(label, AppText::Role::muted);
    return label;
}

// The layout is always a QVBoxLayout; `number` relies on that when it casts it to add a nested
// layout.
QWidget *column(QWidget *parent = nullptr)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return box;
}

// A plain text box that holds at most `max` characters.
void limitLength(QPlainTextEdit *edit, int max)
{
    // `setPlainText` emits `textChanged` again, but the text then fits and the nested call returns
    // at once.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
        const QString text = edit->toPlainText();
        if (text.size() <= max)
            return;
        QTextCursor cursor = edit->textCursor();
        // Replacing the text resets the cursor, so its place is kept and held within the new end:
        // with a limit of 5, position 7 becomes 5 and position 2 stays 2.
        const int at = std::min<int>(cursor.position(), max);
        edit->setPlainText(text.left(max));
        cursor = edit->textCursor();
        cursor.setPosition(at);
        edit->setTextCursor(cursor);
    });
}

} // namespace

// Runs `fill` only if `identity` differs from the one last stored on the box, and keeps the box's
// signals quiet meanwhile. A box never filled reads as having an empty identity, so callers must
// pass a non-empty one.
void fillOnNewIdentity(QObject *box, const QString &identity, const std::function<void()> &fill)
{
    if (box->property(kIdentity).toString() == identity)
        return;
    box->setProperty(kIdentity, identity);
    const QSignalBlocker block(box);
    fill();
}

SettingsControls::SettingsControls(std::shared_ptr<SettingsCubit> cubit,
                                   std::function<void(const QString &)> go, QObject *parent)
    : QObject(parent)
    , m_cubit(std::move(cubit))
    , m_go(std::move(go))
{ }

// Lets callers edit settings in place although the cubit wants a function from the old draft to
// the new one. The edit works on a copy, so the draft passed in is not altered.
void SettingsControls::change(std::function<void(FirmSettings &)> edit)
{
    m_cubit->change([edit = std::move(edit)](const FirmSettings &draft) {
        FirmSettings next = draft;
        edit(next);
        return next;
    });
}

// Functions are only appended here, and they hold bare widget pointers, so those widgets must
// exist whenever `render` is called.
void SettingsControls::onRender(std::function<void(const SettingsState &)> render)
{
    m_renders.append(std::move(render));
}

void SettingsControls::render(const SettingsState &state)
{
    // Runs in the order of registration. A render function must not call `onRender`, because
    // appending could move the list while this loop walks it.
    for (const auto &render : m_renders)
        render(state);
}

void SettingsControls::showWhile(QWidget *widget, Value<bool> shown)
{
    onRender(
        [widget, shown = std::move(shown)](const SettingsState &s) { widget->setVisible(shown(s.draft)); });
}

QWidget *SettingsControls::toggle(const QString &title, const QString &subtitle, Value<bool> value,
                                  Set<bool> set)
{
    QWidget *row = column();
    auto *check = new QCheckBox(title, row);
    check->setObjectName(QStringLiteral("switch"));
    check->setAccessibleName(title);
    check->setAccessibleDescription(subtitle);
    QFont font = check->font();
    font.setWeight(QFont::Medium);
    check->setFont(font);
    row->layout()->addWidget(check);
    auto *sub = mutedLabel(subtitle, row);
    sub->setContentsMargins(24, 0, 0, 0);
    row->layout()->addWidget(sub);
    connect(check, &QCheckBox::toggled, this,
            [this, set](bool on) { change([set, on](FirmSettings &s) { set(s, on); }); });
    onRender([check, value](const SettingsState &s) {
        // Stops `setChecked` from emitting `toggled`, which would send the rendered value back as
        // a new edit.
        const QSignalBlocker block(check);
        check->setChecked(value(s.draft));
    });
    return row;
}

QWidget *SettingsControls::number(const QString &name, const QString &label, Value<double> value,
                                  Set<qint64> set, const QString &suffix, qint64 min, qint64 max,
                                  const QString &helper)
{
    QWidget *box = column();
    box->setFixedWidth(300);
    auto *caption = new QLabel(label, box);
    auto *edit = new QLineEdit(box);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    caption->setBuddy(edit);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(edit, 1);
    line->addWidget(mutedLabel(suffix, box));
    box->layout()->addWidget(caption);
    static_cast<QVBoxLayout *>(box->layout())->addLayout(line);
    if (!helper.isEmpty())
        box->layout()->addWidget(new HelperText(helper, box));
    connect(edit, &QLineEdit::textEdited, this, [this, set, min, max](const QString &text) {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        // Empty, non-numeric or out-of-range text leaves the draft at the last accepted number.
        // With a range of 1 to 60, typing "600" stores 6, then 60, and the last digit changes
        // nothing.
        if (!ok || n < min || n > max)
            return;
        change([set, n](FirmSettings &s) { set(s, n); });
    });
    onRender([edit, name, value](const SettingsState &s) {
        // The identity is name and revision, e.g. "keep-4". Renders at the same revision skip the
        // box, so half-typed text is not replaced.
        fillOnNewIdentity(edit, name + QLatin1Char('-') + QString::number(s.rev), [&] {
            // Whole numbers only: a stored fraction shows without it and stays until the box is edited.
            edit->setText(QString::number(static_cast<qint64>(value(s.draft))));
        });
    });
    return box;
}

QWidget *SettingsControls::link(const QString &icon, const QString &title, const QString &subtitle,
                                const QString &route)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("settingsLink"));
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(true); // Enter follows it as a click does
    button->setMinimumWidth(420);
    button->setFixedHeight(58);
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(8, 6, 8, 6);
    auto *glyph = new QLabel(button);
    AppSurface::set(button, AppSurface::Kind::linkCard);
    // The glyph's accent follows the theme.
    followTheme(glyph, [glyph, icon] { glyph->setPixmap(AppIcons::named(icon).pixmap(22, 22)); });
    line->addWidget(glyph);
    auto *texts = column(button);
    auto *name = new QLabel(title, texts);
    QFont font = name->font();
    font.setWeight(QFont::Medium);
    name->setFont(font);
    texts->layout()->addWidget(name);
    texts->layout()->addWidget(mutedLabel(subtitle, texts));
    line->addWidget(texts, 1);
    auto *chevron = new QLabel(button);
    chevron->setPixmap(AppIcons::named(QStringLiteral("chevron_right"), AppColors::muted()).pixmap(20, 20));
    line->addWidget(chevron);
    // The labels cover most of the button; letting mouse events through them makes a click on the
    // text or icon reach the button.
    for (QLabel *label : button->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QPushButton::clicked, this, [this, route] {
        // The navigation callback may be empty, and the click then does nothing.
        if (m_go)
            m_go(route);
    });
    return button;
}

QWidget *SettingsControls::segmented(const QString &name, const QList<std::pair<QString, QString>> &options,
                                     Value<QString> value, Set<QString> set)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    box->setAccessibleName(name);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto *group = new QButtonGroup(box);
    group->setExclusive(true);
    for (const auto &[optionValue, text] : options) {
        auto *button = new QPushButton(text, box);
        button->setCheckable(true);
        button->setAccessibleName(text);
        // Carries the stored value, which the render function compares with the draft; the visible
        // text plays no part.
        button->setProperty("segment", optionValue);
        button->setObjectName(QStringLiteral("segment"));
        AppSurface::set(button, AppSurface::Kind::segment); // the chosen one in the accent's soft tint
        group->addButton(button);
        line->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, set, optionValue] {
            change([set, optionValue](FirmSettings &s) { set(s, optionValue); });
        });
    }
    line->addStretch(1);
    onRender([group, value](const SettingsState &s) {
        const QString current = value(s.draft);
        // An exclusive group does not let its checked button be unchecked. Lifting the rule for
        // the loop lets each button be set by itself, and leaves none checked if the value matches
        // no option.
        group->setExclusive(false);
        for (QAbstractButton *button : group->buttons()) {
            const QSignalBlocker block(button);
            button->setChecked(button->property("segment").toString() == current);
        }
        group->setExclusive(true);
    });
    return box;
}

// `minLines` above 0 gives a multi-line box, otherwise a single line. Both keep the draft, the
// counter and the refill by revision in step.
QWidget *SettingsControls::textBox(TextBox spec)
{
    QWidget *box = column();
    if (spec.width > 0)
        box->setFixedWidth(spec.width);
    auto *caption = new QLabel(spec.label, box);
    box->layout()->addWidget(caption);
    QWidget *edit = nullptr;
    QLabel *counter = spec.counter ? mutedLabel(QString(), box) : nullptr;
    // Copes with a missing counter, so the handlers below can call it unconditionally.
    const auto count = [counter, max = spec.maxLength](int size) {
        if (counter)
            counter->setText(QStringLiteral("%1/%2").arg(size).arg(max));
    };
    if (spec.minLines > 0) {
        auto *text = new QPlainTextEdit(box);
        text->setTabChangesFocus(true);
        text->setPlaceholderText(spec.hint);
        const int line = text->fontMetrics().lineSpacing();
        // With a line spacing of 16 and three lines this is 16 * 3 + 14 = 62 pixels.
        text->setMinimumHeight(line * spec.minLines + 14);
        text->setMaximumHeight(line * spec.maxLines + 14);
        // Has to be connected before the handler below. Slots run in the order of connection, so
        // overlong text is already cut when that handler reads it.
        if (spec.maxLength > 0)
            limitLength(text, spec.maxLength);
        // `textChanged` also fires for text set by code. The refill blocks it, which is why the
        // counter is updated by hand there.
        connect(text, &QPlainTextEdit::textChanged, this, [this, text, set = spec.set, count] {
            const QString typed = text->toPlainText();
            count(typed.size());
            change([set, typed](FirmSettings &s) { set(s, typed); });
        });
        onRender([text, name = spec.name, value = spec.value, count](const SettingsState &s) {
            fillOnNewIdentity(text, name + QLatin1Char('-') + QString::number(s.rev), [&] {
                text->setPlainText(value(s.draft));
                count(text->toPlainText().size());
            });
        });
        edit = text;
    } else {
        auto *line = new QLineEdit(box);
        line->setPlaceholderText(spec.hint);
        if (spec.maxLength > 0)
            line->setMaxLength(spec.maxLength);
        connect(line, &QLineEdit::textEdited, this,
                [this, line, set = spec.set, count, capitals = spec.capitals](const QString &typed) {
                    // `setText` does not emit `textEdited`, so this does not call itself, but it
                    // moves the cursor to the end. Putting it back lets the user go on typing in
                    // the middle of a word.
                    if (capitals && typed != typed.toUpper()) {
                        const int at = line->cursorPosition();
                        line->setText(typed.toUpper());
                        line->setCursorPosition(at);
                    }
                    // Read from the box again, since `typed` still holds the text from before the
                    // capitals.
                    const QString text = line->text();
                    count(text.size());
                    change([set, text](FirmSettings &s) { set(s, text); });
                });
        onRender([line, name = spec.name, value = spec.value, count](const SettingsState &s) {
            fillOnNewIdentity(line, name + QLatin1Char('-') + QString::number(s.rev), [&] {
                line->setText(value(s.draft));
                // Counts what the box holds, as `setMaxLength` may have shortened the stored
                // value.
                count(line->text().size());
            });
        });
        edit = line;
    }
    edit->setObjectName(spec.name);
    edit->setAccessibleName(spec.label);
    caption->setBuddy(edit);
    box->layout()->addWidget(edit);
    if (counter)
        box->layout()->addWidget(counter);
    if (!spec.helper.isEmpty())
        box->layout()->addWidget(new HelperText(spec.helper, box));
    return box;
}

QWidget *SettingsControls::heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Has no parent, as with `heading`; the caller has to place it in a card or layout.
QWidget *SettingsControls::note(const QString &text)
{
    return mutedLabel(text, nullptr);
}

} // namespace orvane

#include "moc_settings_controls.cpp"
