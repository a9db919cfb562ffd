/*
 * Builds the page on which a user sets the keyboard mode, the Enter behaviour, the barcode focus
 * and the key of each command. The constructor creates the widgets once; from then on render()
 * copies the preferences into them, first directly and then after each changed signal. Clicks go
 * the other way: they call the preferences cubit or open the shortcut editor, and the widgets
 * follow when the state changes. Section cards and shortcut rows are kept in hashes so that
 * render() can reach them again. Callbacks that run after a save or a dialog hold the screen
 * through a QPointer, because it may be gone by then.
 */
#include "features/keyboard_guide/keyboard_settings_screen.h"

#include "core/keyboard/focus_first_field.h"
#include "core/keyboard/key_chip.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "features/keyboard_guide/guide_widgets.h"
#include "features/keyboard_guide/navigation_keys.h"
#include "features/keyboard_guide/shortcut_editor.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoroTask>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The label comes back without a parent; the layout it is added to gives it one. All notes share
// one object name, so they can be found or styled together.
QLabel *greyNote(const QString &value)
{
    auto *label = guideText(value, 12, AppColors::muted());
    label->setObjectName(QStringLiteral("keyboardNote"));
    return label;
}

// A choice with its title and, below it, its description.
QRadioButton *choice(QVBoxLayout *into, const QString &title, const QString &description)
{
    auto *button = new QRadioButton(title);
    button->setAccessibleName(title);
    // The visible description is a separate label that is not tied to the button, so the text is
    // also set here for screen readers.
    button->setAccessibleDescription(description);
    into->addWidget(button);
    auto *below = greyNote(description);
    // The left margin of 24 indents the note below the button's title, and the 6 at the bottom
    // sets it apart from the next choice.
    below->setContentsMargins(24, 0, 0, 6);
    into->addWidget(below);
    return button;
}

// Gives the text for the card of a section that has no commands; buildSectionCard() asks only in
// that case. A section not named here gets a null string, so a new section without commands needs
// its own case to explain itself.
QString sectionNote(ShortcutSection section)
{
    switch (section) {
    case ShortcutSection::purchase:
        return QStringLiteral(
            "Purchase bills use the same shortcuts as sale invoices: see Billing and General.");
    case ShortcutSection::reports:
        return QStringLiteral("Reports use the General shortcuts, such as Search this screen.");
    default:
        return {};
    }
}

// Keeps the order of AppCommand::values(). buildSectionCard() depends on it, because it starts a
// new heading whenever the group differs from that of the command before.
QList<AppCommand> commandsOf(ShortcutSection section)
{
    QList<AppCommand> out;
    for (const auto command : AppCommand::values()) {
        if (command.section() == section)
            out << command;
    }
    return out;
}

} // namespace

// The action may be null. When given, it becomes a child of the card through the layout. Callers
// add their content to body(), not to the card's own layout, so that it stays below the title row.
KeyboardCard::KeyboardCard(const QString &title, QAbstractButton *action, QWidget *parent)
    : QFrame(parent)
    , m_action(action)
{
    // A dynamic property, which a style sheet can match to draw this frame as a card.
    setProperty("card", true);
    setAccessibleName(title);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    auto *heading = guideText(title, 16, AppColors::ink(), QFont::DemiBold);
    heading->setObjectName(QStringLiteral("cardTitle"));
    // Stretch 1 gives the title all the spare width, which pushes the action to the end of the
    // row.
    head->addWidget(heading, 1);
    if (action)
        head->addWidget(action);
    outer->addLayout(head);
    m_body = new QVBoxLayout;
    m_body->setSpacing(4);
    outer->addLayout(m_body);
}

// The capitals are made in the text itself, so the label's text() for "Navigation" is
// "NAVIGATION"; a search by text has to use that form.
QLabel *groupHeading(const QString &value)
{
    auto *label = guideText(value.toUpper(), 10, AppColors::muted(), QFont::Bold);
    // QWidget::font() gives a read-only reference, so the font is copied, widened by 0.6 pixels
    // between letters and set back.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setObjectName(QStringLiteral("groupHeading"));
    label->setContentsMargins(0, 8, 0, 2);
    return label;
}

// Builds only the parts that stay the same. The keys, the edit button's text and the undo button's
// visibility wait for render(), so a row has to be rendered before it is shown. Both callbacks are
// called without a check and must not be empty.
ShortcutRow::ShortcutRow(AppCommand command, std::function<void()> edit, std::function<void()> undo,
                         QWidget *parent)
    : QWidget(parent)
    , m_command(command)
{
    setObjectName(QStringLiteral("shortcut-") + command.name());
    setAccessibleName(command.label());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto *left = new QWidget;
    left->setMaximumWidth(460);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(1);
    leftColumn->addWidget(guideText(command.label(), 13, AppColors::ink(), QFont::DemiBold));
    leftColumn->addWidget(guideText(command.description(), 12, AppColors::muted()));
    row->addWidget(left, 1);

    m_keys = new QWidget;
    m_keysLayout = new QHBoxLayout(m_keys);
    m_keysLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_keys);
    m_edit = new QPushButton;
    AppButtons::apply(m_edit, AppButtons::Style::text);
    row->addWidget(m_edit);
    m_undo = new QToolButton;
    m_undo->setIcon(AppIcons::named(QStringLiteral("undo"), AppColors::body()));
    // By default a tool button takes focus by Tab but not by click; StrongFocus allows both.
    m_undo->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_undo);
    connect(m_edit, &QPushButton::clicked, this, std::move(edit));
    connect(m_undo, &QToolButton::clicked, this, std::move(undo));
}

// Makes the keys again from nothing on each call and records the same texts in m_shown. For a
// command with two keys labelled A and B the list is "A", "or", "B"; for one without a key it is
// "Off".
void ShortcutRow::render(const KeyboardPrefs &prefs)
{
    // takeAt() hands over the layout item but leaves its widget a child of m_keys, so both are
    // deleted. Without the first delete the old keys would stay on screen beside the new ones.
    while (auto *item = m_keysLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown.clear();
    const auto key = prefs.keyOf(m_command);
    if (key) {
        m_keysLayout->addWidget(KeyChip::combo(*key));
        m_shown << key->label();
    } else {
        m_keysLayout->addWidget(guideText(QStringLiteral("Off"), 12, AppColors::faint()));
        m_shown << QStringLiteral("Off");
    }
    const auto keys = prefs.keysOf(m_command);
    // Starts at 1 because the first key was already added above from keyOf(). A list with one key
    // or none therefore adds nothing here.
    for (qsizetype i = 1; i < keys.size(); ++i) {
        m_keysLayout->addWidget(guideText(QStringLiteral("or"), 11, AppColors::faint()));
        m_keysLayout->addWidget(KeyChip::combo(keys[i]));
        m_shown << QStringLiteral("or") << keys[i].label();
    }
    m_edit->setText(key ? QStringLiteral("Change") : QStringLiteral("Set"));
    m_edit->setAccessibleName(m_edit->text() + QStringLiteral(" shortcut for ") + m_command.label());
    // A command that has an entry in custom but no key was turned off by the user. That case is
    // tested on its own, so the undo button is there to bring the default back.
    const bool turnedOff = prefs.custom.count(m_command) && !key;
    m_undo->setVisible(prefs.isCustom(m_command) || turnedOff);
    // An unset key in the default means the command comes without a shortcut, so undoing leads
    // back to none and the tooltip says so.
    const KeyCombo def = m_command.defaultKey();
    m_undo->setToolTip(def.key ? QStringLiteral("Back to the default, ") + def.label()
                               : QStringLiteral("Back to no shortcut"));
    // The button shows only an icon, so the tooltip doubles as its name for screen readers.
    m_undo->setAccessibleName(m_undo->toolTip());
    // Reads the keys out as one phrase, for example "A or B", since the chips are separate
    // widgets.
    setAccessibleDescription(m_shown.join(QLatin1Char(' ')));
}

QStringList ShortcutRow::shownKeys() const
{
    return m_shown;
}

// Shared by resetSection() and restoreAll(). Cancel rejects the dialog and Reset accepts it;
// openDialog() receives onYes along with the dialog, so nothing is reset in this function itself.
void confirmReset(QWidget *context, const QString &title, const QString &message, std::function<void()> onYes)
{
    auto *dialog = new QDialog(context);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(guideText(title, 16, AppColors::ink(), QFont::DemiBold));
    column->addWidget(guideText(message, 13, AppColors::body()));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    auto *reset = new QPushButton(QStringLiteral("Reset"));
    AppButtons::apply(reset, AppButtons::Style::filled);
    for (auto *b : {cancel, reset}) {
        b->setAccessibleName(b->text());
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(reset, &QPushButton::clicked, dialog, &QDialog::accept);
    // Reset asks for the focus, so the keyboard can confirm without a Tab first.
    reset->setFocus();
    openDialog(dialog, context, std::move(onYes));
}

// The cubit must not be null, as it is used here without a check. The cards are built before the
// final render(), which reads the groups, rows and sections they fill.
KeyboardSettingsScreen::KeyboardSettingsScreen(std::shared_ptr<KeyboardPrefsCubit> prefs, Actions actions,
                                               QWidget *parent)
    : QWidget(parent)
    , m_prefs(std::move(prefs))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("keyboardSettings"));
    auto *page = new QWidget;
    page->setMaximumWidth(896);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->addWidget(guideText(QStringLiteral("Keyboard & Shortcuts"), 17, AppColors::ink(), QFont::Bold), 1);
    auto *playbook = new QPushButton(AppIcons::named(QStringLiteral("school"), AppColors::body()),
                                     QStringLiteral("Keyboard Playbook"));
    AppButtons::apply(playbook, AppButtons::Style::outlined);
    playbook->setAccessibleName(playbook->text());
    head->addWidget(playbook);
    column->addLayout(head);
    column->addWidget(greyNote(
        QStringLiteral("Work without the mouse. These choices are saved for your login on this device.")));

    auto *modeCard = new KeyboardCard(QStringLiteral("Keyboard Mode"));
    m_modes = new QButtonGroup(this);
    // The enum value is also the button's id: idClicked casts it back to a mode, and render()
    // finds the button by it. No value may be -1, because Qt takes that as a request to choose an
    // id itself.
    for (const auto mode : allKeyboardModes())
        m_modes->addButton(choice(modeCard->body(), keyboardModeLabel(mode), keyboardModeDescription(mode)),
                           int(mode));
    column->addWidget(modeCard);

    auto *enterCard = new KeyboardCard(QStringLiteral("Enter Key Behavior"));
    m_enters = new QButtonGroup(this);
    for (const auto behavior : allEnterBehaviors())
        m_enters->addButton(
            choice(enterCard->body(), enterBehaviorLabel(behavior), enterBehaviorDescription(behavior)),
            int(behavior));
    column->addWidget(enterCard);

    auto *barcodeCard = new KeyboardCard(QStringLiteral("Barcode"));
    // Used twice, as the accessible description of the box and as the note shown below it, so that
    // both say the same.
    const QString barcodeNote = QStringLiteral("After a scan the cursor stays in the scan box, ready for the "
                                               "next one. Off: it goes on to the quantity.");
    m_barcode = new QCheckBox(QStringLiteral("Automatically return focus to item/barcode field"));
    m_barcode->setAccessibleName(m_barcode->text());
    m_barcode->setAccessibleDescription(barcodeNote);
    barcodeCard->body()->addWidget(m_barcode);
    auto *barcodeBelow = greyNote(barcodeNote);
    barcodeBelow->setContentsMargins(24, 0, 0, 0);
    barcodeCard->body()->addWidget(barcodeBelow);
    column->addWidget(barcodeCard);

    // buildSectionCard() also enters the card and its rows into m_sections and m_rows.
    for (const auto section : allShortcutSections())
        column->addWidget(buildSectionCard(section));

    m_restore = new QPushButton(AppIcons::named(QStringLiteral("history"), AppColors::body()),
                                QStringLiteral("Restore Default Shortcuts"));
    AppButtons::apply(m_restore, AppButtons::Style::outlined);
    m_restore->setAccessibleName(m_restore->text());
    auto *restoreRow = new QHBoxLayout;
    restoreRow->addWidget(m_restore);
    restoreRow->addStretch(1);
    column->addLayout(restoreRow);
    column->addStretch(1);

    QScrollArea *scroll = centredScroll(page);
    auto *focus = new FocusFirstField(m_prefs.get(), scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(focus);

    // The go action may be empty; the click then does nothing.
    connect(playbook, &QPushButton::clicked, this, [this] {
        if (m_actions.go)
            m_actions.go(QStringLiteral("/keyboard/playbook"));
    });
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { chooseMode(KeyboardMode(id)); });
    // Nothing is left to do when the save ends, hence the empty callback: the page is brought up
    // to date by the changed signal instead.
    connect(m_enters, &QButtonGroup::idClicked, this,
            [this](int id) { QCoro::connect(m_prefs->setEnter(EnterBehavior(id)), this, [] {}); });
    connect(m_barcode, &QCheckBox::clicked, this,
            [this](bool on) { QCoro::connect(m_prefs->setBarcodeReturnFocus(on), this, [] {}); });
    connect(m_restore, &QPushButton::clicked, this, &KeyboardSettingsScreen::restoreAll);
    // Brings in changes made here, in the shortcut editor or by any other user of the same cubit.
    // The direct call after it shows the state as it is now, which no signal has announced to this
    // screen.
    connect(m_prefs.get(), &HolderBase::changed, this, [this] { render(m_prefs->state()); });
    render(m_prefs->state());
}

// The card is returned without a parent, for the caller to add to a layout. A section without
// commands gets a note and no reset button, so its action() is null, and render() has to allow for
// that.
KeyboardCard *KeyboardSettingsScreen::buildSectionCard(ShortcutSection section)
{
    const auto commands = commandsOf(section);
    const QString label = shortcutSectionLabel(section);
    QPushButton *reset = nullptr;
    if (!commands.isEmpty()) {
        reset = new QPushButton(QStringLiteral("Reset to Default"));
        AppButtons::apply(reset, AppButtons::Style::text);
        reset->setAccessibleName(QStringLiteral("Reset ") + label + QStringLiteral(" shortcuts to default"));
        connect(reset, &QPushButton::clicked, this, [this, section] { resetSection(section); });
    }
    auto *card = new KeyboardCard(label, reset);
    m_sections.insert(int(section), card);
    if (commands.isEmpty()) {
        card->body()->addWidget(greyNote(sectionNote(section)));
        return card;
    }
    // The fixed keys are plain lines, not ShortcutRows: they have no buttons and are not entered
    // in m_rows, so render() leaves them alone.
    if (section == ShortcutSection::general) {
        card->body()->addWidget(groupHeading(QStringLiteral("Navigation")));
        for (const auto &key : navigationKeys()) {
            auto *line = new QWidget;
            // Names the whole line for screen readers; the first one reads "Next field: Tab".
            line->setAccessibleName(key.description + QStringLiteral(": ") + key.keys);
            auto *l = new QHBoxLayout(line);
            l->setContentsMargins(0, 2, 0, 2);
            l->addWidget(guideText(key.description, 13, AppColors::body()), 1);
            l->addWidget(KeyChip::text(key.keys));
            card->body()->addWidget(line);
        }
        card->body()->addWidget(
            greyNote(QStringLiteral("Tab, Enter and the arrow keys move around and cannot be changed.")));
    }
    // Holds the group of the row before. With commands in the groups A, A, B, a heading goes above
    // the first and the third row.
    QString group;
    for (const auto command : commands) {
        if (command.group() != group) {
            group = command.group();
            card->body()->addWidget(groupHeading(group));
        }
        // The command is captured by value, because the loop variable is gone by the time a button
        // is clicked.
        auto *row = new ShortcutRow(
            command, [this, command] { showShortcutEditor(this, command, m_prefs); },
            [this, command] { resetOne(command); });
        // The index must be unique among commands. A second row with the same index would replace
        // this entry, and render() would no longer reach the first.
        m_rows.insert(command.index(), row);
        card->body()->addWidget(row);
    }
    return card;
}

// Gives null when no button was added for the mode.
QAbstractButton *KeyboardSettingsScreen::modeButton(KeyboardMode mode) const
{
    return m_modes->button(int(mode));
}

QAbstractButton *KeyboardSettingsScreen::enterButton(EnterBehavior behavior) const
{
    return m_enters->button(int(behavior));
}

// Safe to run while the handlers are connected: setChecked() emits neither clicked nor idClicked,
// so showing a state does not save it again.
void KeyboardSettingsScreen::render(const KeyboardPrefs &prefs)
{
    // A value without a button gives null here, and the earlier choice then stays checked.
    if (auto *b = m_modes->button(int(prefs.mode)))
        b->setChecked(true);
    if (auto *b = m_enters->button(int(prefs.enter)))
        b->setChecked(true);
    m_barcode->setChecked(prefs.barcodeReturnFocus);
    for (auto *row : std::as_const(m_rows))
        row->render(prefs);
    for (const auto section : allShortcutSections()) {
        auto *card = m_sections.value(int(section));
        if (!card || !card->action())
            continue;
        // One entry in custom is enough to enable the section's reset button, and a command that
        // was turned off counts as well.
        bool any = false;
        for (const auto command : commandsOf(section))
            any = any || prefs.custom.count(command);
        card->action()->setEnabled(any);
    }
    // This button covers all sections, so a single entry anywhere enables it.
    m_restore->setEnabled(!prefs.custom.empty());
}

// Works in sequence: the mode is saved, then tutorialOffered() runs, and only after that does the
// tutorial open. Choosing the standard mode leaves m_tutorialOffered as it was, so a later choice
// of another mode can still make the offer.
void KeyboardSettingsScreen::chooseMode(KeyboardMode mode)
{
    // Offered once per login and device: only when the preferences before this choice had not offered it.
    // A second quick choice does not wait for the first one's save to learn it was offered.
    const bool offer = mode != KeyboardMode::standard && !m_prefs->state().tutorialSeen && !m_tutorialOffered;
    m_tutorialOffered = m_tutorialOffered || offer;
    QPointer<KeyboardSettingsScreen> self(this);
    QCoro::connect(m_prefs->setMode(mode), this, [self, offer] {
        if (!self || !offer)
            return;
        // Runs even if the screen has been hidden or has no tutorial action; those are checked
        // only before opening. The screen is tested again inside, since it can go away during this
        // second wait.
        QCoro::connect(self->m_prefs->tutorialOffered(), self.data(), [self] {
            if (self && self->isVisible() && self->m_actions.tutorial)
                self->m_actions.tutorial(self);
        });
    });
}

// Asks first, then resets the commands of this section. A message that comes back is shown as an
// error; none means there is nothing to report.
void KeyboardSettingsScreen::resetSection(ShortcutSection section)
{
    const QString label = shortcutSectionLabel(section);
    QPointer<KeyboardSettingsScreen> self(this);
    confirmReset(this, QStringLiteral("Reset ") + label + QStringLiteral(" shortcuts?"),
                 QStringLiteral("The ") + label + QStringLiteral(" shortcuts go back to how they came."),
                 [self, section] {
                     // The question may be answered after the screen was left; then nothing is
                     // reset.
                     if (!self || !self->isVisible())
                         return;
                     QCoro::connect(self->m_prefs->resetAll(section), self.data(),
                                    [self](const std::optional<QString> &message) {
                                        if (message && self && self->isVisible())
                                            showError(self, *message);
                                    });
                 });
}

// Called by a row's undo button. It acts at once without a question, as it touches one command
// only.
void KeyboardSettingsScreen::resetOne(AppCommand command)
{
    QPointer<KeyboardSettingsScreen> self(this);
    QCoro::connect(m_prefs->reset(command), this, [self](const std::optional<QString> &message) {
        if (message && self && self->isVisible())
            showError(self, *message);
    });
}

// Asks the same kind of question as resetSection(), but calls resetAll() without a section. The
// restore button is enabled only while custom has entries.
void KeyboardSettingsScreen::restoreAll()
{
    QPointer<KeyboardSettingsScreen> self(this);
    confirmReset(
        this, QStringLiteral("Restore default shortcuts?"),
        QStringLiteral("Every shortcut you changed or turned off goes back to how it came."), [self] {
            if (self)
                QCoro::connect(self->m_prefs->resetAll(), self.data(), [](const std::optional<QString> &) {});
        });
}

} // namespace orvane

#include "moc_keyboard_settings_screen.cpp"
