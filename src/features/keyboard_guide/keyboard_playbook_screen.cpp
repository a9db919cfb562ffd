/*
 * Shows either a grid of topic cards or one lesson, above a shortcut list that can be searched and
 * narrowed by category. The topic given at construction decides between cards and lesson for the
 * screen's whole life; opening another goes through the go action. The fixed parts are built once,
 * while renderLesson() and renderReference() replace their own areas. A filter change redraws only
 * the reference, but a change of preferences redraws both, since both show the user's keys. On
 * first showing, a lesson also takes the focus.
 */
#include "features/keyboard_guide/keyboard_playbook_screen.h"

#include "core/keyboard/focus_first_field.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/key_chip.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "features/keyboard_guide/guide_widgets.h"
#include "features/keyboard_guide/playbook_topics.h"
#include "features/keyboard_guide/practice_key.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/tab_chain.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

QFrame *card()
{
    auto *frame = new QFrame;
    frame->setProperty("card", true);
    return frame;
}

// Empties a layout that holds widgets directly; widgets inside a nested layout would be left
// behind. takeAt() hands over the item but not its widget, so each is disposed of separately. The
// widget is hidden at once because deleteLater() leaves it alive until the event loop runs.
void clear(QLayout *layout)
{
    while (auto *item = layout->takeAt(0)) {
        if (auto *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// A row of keys: each command key as caps, separated by a grey "or"; "Off" when there is none.
QWidget *keysOf(const QList<KeyCombo> &keys)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    if (keys.isEmpty())
        row->addWidget(guideText(QStringLiteral("Off"), 12, AppColors::faint()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The separator goes before each key but the first: two keys give key, "or", key.
        if (i > 0)
            row->addWidget(guideText(QStringLiteral("or"), 11, AppColors::faint()));
        row->addWidget(KeyChip::combo(keys[i], true));
    }
    return box;
}

// A topic card: a button holding the topic's icon and texts. A button is as tall as its own label, and the
// look's button height would cut the card to one line: the card is as tall as what it holds.
class TopicCard : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        // The button's own hint knows nothing of the layout inside it. Wrapped text needs more
        // height the narrower the card is, so the height is asked for at the current width, which
        // the caller fixes at 240. The largest of the button's height, the content's height and
        // the minimum height wins.
        QSize size = QPushButton::sizeHint();
        if (QLayout *inside = layout()) {
            const int height = inside->hasHeightForWidth() ? inside->totalHeightForWidth(width())
                                                           : inside->totalSizeHint().height();
            size.setHeight(std::max({size.height(), height, minimumHeight()}));
        }
        return size;
    }
    // The minimum equals the preferred size, so a layout short of room does not squeeze the card
    // and cut its text.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

KeyboardPlaybookScreen::KeyboardPlaybookScreen(std::optional<QString> topic,
                                               std::shared_ptr<KeyboardPrefsCubit> prefs, Actions actions,
                                               QWidget *parent)
    : QWidget(parent)
    , m_prefs(std::move(prefs))
    , m_actions(std::move(actions))
    , m_lesson(topic ? playbookTopic(*topic) : nullptr)
    , m_filter(std::make_shared<ReferenceFilterCubit>())
{
    setObjectName(QStringLiteral("keyboardPlaybook"));
    auto *page = new QWidget;
    // centredScroll() lets the page grow up to this width and puts the rest at its sides.
    page->setMaximumWidth(896);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->addWidget(guideText(QStringLiteral("Keyboard Playbook"), 17, AppColors::ink(), QFont::Bold), 1);
    auto *tutorial = new QPushButton(AppIcons::named(QStringLiteral("play_arrow"), AppColors::body()),
                                     QStringLiteral("Start the Tutorial"));
    auto *change = new QPushButton(AppIcons::named(QStringLiteral("tune"), AppColors::body()),
                                   QStringLiteral("Change Shortcuts"));
    // Must be set before the first renderLesson() below, which chains the lesson's tab stops after
    // this button.
    m_change = change;
    for (auto *b : {tutorial, change}) {
        AppButtons::apply(b, AppButtons::Style::outlined);
        b->setAccessibleName(b->text());
        head->addWidget(b);
    }
    column->addLayout(head);
    column->addWidget(
        guideText(QStringLiteral("Work faster without reaching for the mouse."), 13, AppColors::muted()));

    m_lessonArea = new QWidget;
    m_lessonLayout = new QVBoxLayout(m_lessonArea);
    m_lessonLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_lessonArea);

    // The reference.
    auto *reference = card();
    auto *ref = new QVBoxLayout(reference);
    ref->setContentsMargins(16, 14, 16, 14);
    ref->addWidget(guideText(QStringLiteral("Keyboard Shortcuts"), 16, AppColors::ink(), QFont::DemiBold));
    auto *filters = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QString::fromUtf8("Search shortcuts…"));
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(QStringLiteral("Search shortcuts"));
    m_search->addAction(AppIcons::search(AppColors::muted()), QLineEdit::LeadingPosition);
    m_category = new QComboBox;
    m_category->setAccessibleName(QStringLiteral("Category"));
    // -1 marks "no category", which works as long as no section has a negative value. The handler
    // below turns it into nullopt and converts other values back to a ShortcutSection.
    m_category->addItem(QStringLiteral("All"), -1);
    for (const auto section : allShortcutSections())
        m_category->addItem(shortcutSectionLabel(section), int(section));
    filters->addWidget(m_search, 1);
    filters->addWidget(new QLabel(QStringLiteral("Category")));
    filters->addWidget(m_category);
    ref->addLayout(filters);
    // A layout of its own keeps the list's place under the filters each time renderReference()
    // swaps the widget.
    m_referenceHolder = new QVBoxLayout;
    ref->addLayout(m_referenceHolder);
    column->addWidget(reference);
    column->addStretch(1);

    QScrollArea *scroll = centredScroll(page);
    auto *focus = new FocusFirstField(m_prefs.get(), scroll);
    focus->setRefocusKey(topic);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(focus);

    connect(tutorial, &QPushButton::clicked, this, [this] {
        if (m_actions.tutorial)
            m_actions.tutorial(this);
    });
    connect(change, &QPushButton::clicked, this, [this] {
        if (m_actions.go)
            m_actions.go(QStringLiteral("/keyboard"));
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) { m_filter->search(t); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int section = m_category->itemData(index).toInt();
        m_filter->category(section < 0 ? std::nullopt : std::optional(ShortcutSection(section)));
    });
    // Typing redraws only the list. The search box lies outside the replaced widget, so it keeps
    // its focus and text.
    m_filter.bind(this, &KeyboardPlaybookScreen::renderReference);
    // Both parts print keys from the preferences, so a changed or switched-off shortcut must
    // redraw both.
    connect(m_prefs.get(), &HolderBase::changed, this, [this] {
        renderLesson();
        renderReference();
    });
    renderLesson();
    renderReference();
}

void KeyboardPlaybookScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once, and only for a lesson: showing the screen again later leaves the focus where it
    // is, and the topic cards do not claim it.
    if (m_shown || !m_lesson)
        return;
    m_shown = true;
    // A topic opened from its card goes on in its lesson, not at the top of the page. The focus goes there at
    // once, before anything that gives a new page its first stop can put it at the top; and again once laid
    // out, unless the user moved it within the page meanwhile.
    QPointer<QWidget> first = firstTabStopIn(m_lessonArea);
    if (!first)
        return;
    first->setFocus(Qt::OtherFocusReason);
    // The zero timer runs when control is back in the event loop. With this as its context, it
    // does not fire once the screen is destroyed; the guarded pointer covers a lesson redrawn in
    // between.
    QTimer::singleShot(0, this, [this, first] {
        // Only focus on another widget inside this screen counts as the user's move. If it is on
        // the search box it stays there; if it is outside the screen, or nowhere, the lesson's
        // first stop takes it again.
        QWidget *focus = window()->focusWidget();
        if (!first || (focus && focus != first && isAncestorOf(focus)))
            return;
        first->setFocus(Qt::OtherFocusReason);
    });
}

// The scope guard runs on both ways out, the early return for the cards included, so the tab order
// is set after the new widgets are in m_lessonArea.
void KeyboardPlaybookScreen::renderLesson()
{
    // Made anew, the cards or the lesson would join the end of Tab order: they come right after the
    // buttons above them, before the shortcut list.
    const auto inOrder = qScopeGuard([this] { chainTabsAfter(m_change, tabStopsUnder(m_lessonArea)); });
    clear(m_lessonLayout);
    if (!m_lesson) {
        // The topic cards, three to a row.
        auto *grid = new QWidget;
        auto *rows = new QVBoxLayout(grid);
        rows->setContentsMargins(0, 0, 0, 0);
        QHBoxLayout *row = nullptr;
        int index = 0;
        for (const auto &topic : playbookTopics()) {
            // A new row starts at indexes 0, 3, 6 and so on; the increment takes place after the
            // test, so the first card always makes a row before it is used.
            if (index++ % 3 == 0) {
                row = new QHBoxLayout;
                rows->addLayout(row);
            }
            auto *button = new TopicCard;
            button->setObjectName(QStringLiteral("topic-") + topic.id);
            button->setFixedWidth(240);
            button->setAccessibleName(topic.title + QStringLiteral(": ") + topic.subtitle);
            auto *inside = new QVBoxLayout(button);
            auto *icon = new QLabel;
            icon->setPixmap(AppIcons::named(topic.icon, AppColors::primary()).pixmap(22, 22));
            inside->addWidget(icon);
            inside->addWidget(guideText(topic.title, 14, AppColors::ink(), QFont::DemiBold));
            inside->addWidget(guideText(topic.subtitle, 12, AppColors::muted()));
            inside->addWidget(
                guideText(QString::fromUtf8("Learn →"), 12, AppColors::primary(), QFont::DemiBold));
            // Presses on the icon and texts must reach the button beneath them. The loop comes
            // after the addWidget() calls because those make the labels children of the button,
            // where findChildren() looks.
            for (auto *l : button->findChildren<QLabel *>())
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The id is copied into the handler, which then does not depend on the loop's
            // reference.
            connect(button, &QPushButton::clicked, this, [this, id = topic.id] {
                if (m_actions.go)
                    m_actions.go(QStringLiteral("/keyboard/playbook?topic=") + id);
            });
            row->addWidget(button);
        }
        row->addStretch(1);
        m_lessonLayout->addWidget(grid);
        return;
    }
    const KeyboardPrefs &prefs = m_prefs->state();
    auto *lesson = card();
    lesson->setObjectName(QStringLiteral("lesson"));
    auto *column = new QVBoxLayout(lesson);
    column->setContentsMargins(16, 14, 16, 14);
    auto *back = new QPushButton(AppIcons::named(QStringLiteral("arrow_back"), AppColors::primary()),
                                 QStringLiteral("All topics"));
    AppButtons::apply(back, AppButtons::Style::text);
    back->setAccessibleName(back->text());
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_actions.go)
            m_actions.go(QStringLiteral("/keyboard/playbook"));
    });
    auto *backRow = new QHBoxLayout;
    backRow->addWidget(back);
    backRow->addStretch(1);
    column->addLayout(backRow);
    auto *title = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::named(m_lesson->icon, AppColors::primary()).pixmap(22, 22));
    title->addWidget(icon);
    title->addWidget(guideText(m_lesson->title, 16, AppColors::ink(), QFont::DemiBold), 1);
    column->addLayout(title);
    for (const auto &step : m_lesson->steps) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("step"));
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 6, 0, 6);
        auto *line = new QHBoxLayout;
        auto *stepText = guideText(step.text, 13, AppColors::body());
        stepText->setMaximumWidth(460);
        line->addWidget(stepText, 1);
        // The room the text cannot take (it stops at 460) goes between it and its keys, so the texts line up
        // at the left and the keys at the right.
        line->addStretch(0);
        // Empty in two cases: the step names no command, or its command has no key now. The
        // branches below tell them apart.
        const auto key = step.command ? prefs.keyOf(*step.command) : std::nullopt;
        // Keys written in the step win over the command's current key. A command without a key is
        // shown as turned off, and a step with neither keys nor command shows its text alone.
        if (!step.keys.isEmpty())
            line->addWidget(KeyChip::text(step.keys));
        else if (key)
            line->addWidget(KeyChip::combo(*key));
        else if (step.command)
            line->addWidget(guideText(QStringLiteral("Shortcut turned off"), 12, AppColors::faint()));
        rowColumn->addLayout(line);
        // Practice needs a real key to press and an action to describe, so a step whose shortcut
        // is turned off gets no practice box, even if it lists keys of its own.
        if (key && !step.action.isEmpty())
            rowColumn->addWidget(new PracticeKey({*key, step.action, step.done}));
        row->setAccessibleName(step.text);
        column->addWidget(row);
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        AppText::setRole(divider, AppText::Role::hairline);
        column->addWidget(divider);
    }
    m_lessonLayout->addWidget(lesson);
}

// Replaces the whole list instead of updating lines. The old widget is hidden first, so that it
// does not show beside the new one while it waits for deletion.
void KeyboardPlaybookScreen::renderReference()
{
    if (m_reference) {
        m_reference->hide();
        m_reference->deleteLater();
    }
    m_reference = new QWidget;
    auto *column = new QVBoxLayout(m_reference);
    column->setContentsMargins(0, 6, 0, 0);
    // Rebuilt together with the lines, in the same order, so referenceTitles() matches what is on
    // screen.
    m_titles.clear();
    const auto &filter = m_filter->state();
    const auto entries = referenceEntries(filter, m_prefs->state());
    for (const auto &entry : entries) {
        auto *line = new QWidget;
        line->setAccessibleName(entry.title);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(guideText(entry.title, 13, AppColors::ink(), QFont::DemiBold));
        texts->addWidget(guideText(entry.subtitle, 12, AppColors::muted()));
        row->addLayout(texts, 1);
        // A command can have several keys, or none, which keysOf() shows as "Off". Other entries
        // carry fixed key text that does not come from the user's list of keys.
        row->addWidget(entry.isCommand ? keysOf(entry.keys) : KeyChip::text(entry.fixedKeys, true));
        column->addWidget(line);
        m_titles << entry.title;
    }
    // The message is recorded as a title too, so the title list is not empty after a search
    // without results: if "zzz" finds nothing, its one entry is: No shortcut matches "zzz".
    if (entries.isEmpty()) {
        const QString none = QStringLiteral("No shortcut matches \"") + filter.search + QStringLiteral("\".");
        column->addWidget(guideText(none, 13, AppColors::muted()));
        m_titles << none;
    }
    m_referenceHolder->addWidget(m_reference);
}

QStringList KeyboardPlaybookScreen::referenceTitles() const
{
    return m_titles;
}

} // namespace orvane

#include "moc_keyboard_playbook_screen.cpp"
