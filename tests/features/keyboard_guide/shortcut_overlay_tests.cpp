/*
 * Checks the sheet that lists keyboard shortcuts, both its content and its dialog.
 * OverlayContent::of() takes the keyboard scopes from the focus outwards and splits the commands
 * into those answered here and those found elsewhere, and the dialog turns that into captions and
 * lines. The content tests build chains of nested scopes and compare both lists and the captions.
 * The dialog tests cover turned-off keys, showing one sheet at a time, the way to the settings and
 * scrolling by keyboard. Closing goes through events posted to the loop, so they call settle()
 * before looking again.
 */
#include "core/keyboard/keyboard_scope.h"
#include "features/keyboard_guide/shortcut_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace orvane {
namespace {

using Ids = QList<AppCommand::Id>;

// One scope of the chain, outermost first in the case tables: its name and the commands it knows; a
// command in `none` is known there with no action.
struct ScopeSpec
{
    QString name;
    Ids answers;
    // The default lets a case leave this list out.
    Ids none = {};
};

// Builds the scopes nested outermost first and hands them back innermost first, as the focus sees them.
class ScopeChain
{
public:
    explicit ScopeChain(const QList<ScopeSpec> &specs)
    {
        // Each scope becomes the parent of the next, so the widget tree has the same nesting as
        // the case. The root owns them all, and the raw pointers stay valid as long as the
        // ScopeChain lives.
        QWidget *parent = &m_root;
        for (const auto &spec : specs) {
            KeyboardScope::Handlers handlers;
            // An empty lambda is still an action, so the command counts as answered. The handler
            // inserted below for `none` holds no function at all, which is the difference the
            // content has to notice.
            for (const auto id : spec.answers)
                handlers.insert(id, [] {});
            for (const auto id : spec.none)
                handlers.insert(id, {});
            auto *scope = new KeyboardScope(spec.name, handlers, nullptr, parent);
            // Prepending turns the order round: App, Sale invoice, Form becomes Form, Sale
            // invoice, App.
            m_scopes.prepend(scope);
            parent = scope;
        }
    }
    const QList<KeyboardScope *> &scopes() const { return m_scopes; }

private:
    QWidget m_root;
    QList<KeyboardScope *> m_scopes;
};

QList<AppCommand> commands(const Ids &ids)
{
    QList<AppCommand> out;
    for (const auto id : ids)
        out << AppCommand(id);
    return out;
}

// `here` is compared in order, so a case also fixes which scope's commands come first. `caption`
// is the heading for the screen's own part; it is expected even where that part is empty and the
// dialog leaves it out.
struct OverlayCase
{
    const char *name;
    QList<ScopeSpec> chain; // outermost first
    Ids here;
    QString caption;
    QStringList captions; // the section captions of the dialog, top to bottom
};

class OverlayContentTest : public testing::TestWithParam<OverlayCase>
{ };

TEST_P(OverlayContentTest, ListsTheCommandsOfTheScopesThenEveryOtherKey)
{
    const auto &c = GetParam();
    ScopeChain chain(c.chain);
    // Default preferences turn nothing off, so each command not listed here must turn up
    // elsewhere.
    const KeyboardPrefs prefs;
    const auto content = OverlayContent::of(chain.scopes(), prefs);
    EXPECT_EQ(content.here, commands(c.here));
    EXPECT_EQ(content.hereCaption(), c.caption);

    // Elsewhere: every command with a key that is not here, in command order, shortcutHelp included.
    QList<AppCommand> expected;
    for (const auto command : AppCommand::values()) {
        if (!content.here.contains(command))
            expected << command;
    }
    // The lists are compared whole, so a command in the wrong place fails as well as a missing
    // one.
    EXPECT_EQ(content.elsewhere, expected);
    // The help command stays elsewhere even in the cases where a scope answers it.
    EXPECT_TRUE(content.elsewhere.contains(AppCommand::shortcutHelp));

    // The dialog is never shown. Its labels exist once it is built, and they are found by object
    // name.
    ShortcutOverlay dialog(chain.scopes(), prefs, {});
    QStringList captions;
    for (auto *label : dialog.findChildren<QLabel *>(QStringLiteral("overlayCaption")))
        captions << label->text();
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Keyboard Shortcuts"));
}

TEST(OverlayContent, APageLentToTheSidebarListsOnlyWhatReachesFromThere)
{
    QWidget window;
    auto *page = new KeyboardScope(QStringLiteral("Parties"),
                                   {{AppCommand::newRecord,
                                     [] {
                                     }},
                                    {AppCommand::cancel,
                                     [] {
                                     }},
                                    {AppCommand::delete_,
                                     [] {
                                     }},
                                    {AppCommand::lookup,
                                     [] {
                                     }}},
                                   nullptr, &window);
    // The entry is a sibling of the page, not inside it, so a focus there lies outside the scope
    // that is passed in.
    auto *sidebarEntry = new QPushButton(QStringLiteral("Parties"), &window);
    const KeyboardPrefs prefs;
    // The third argument is where the focus is. From the sidebar, New still reaches the page,
    // while Lookup, Delete and Cancel are left out although the page has actions for them.
    EXPECT_EQ(OverlayContent::of({page}, prefs, sidebarEntry).here, commands({AppCommand::newRecord}));
    // With the focus on the page itself all four are listed. Their order differs from the one the
    // handlers were given in.
    EXPECT_EQ(OverlayContent::of({page}, prefs, page).here,
              commands({AppCommand::newRecord, AppCommand::lookup, AppCommand::delete_, AppCommand::cancel}))
        << "inside the page everything it answers is listed";
}

// Names are shown in capitals, and "App" adds nothing to them. The text is used twice in the case
// below, for the content's caption and for the dialog's first heading.
const QString formCaption = QString::fromUtf8("ON THIS SCREEN · SALE INVOICE › FORM");

// In "FormInShell" the form gives Save, Submit and Cancel. The page then adds just Print, because
// Save is already listed, and the shell adds quick search while its help command is left out. When
// nothing is answered here, as in "NoScopes" and "OnlyTheHelpKey", the first heading disappears
// and the last one reads "SHORTCUTS", since there is nothing for "ELSEWHERE" to contrast with.
// "App" and "List" add no name, so a chain of these two keeps the plain caption.
INSTANTIATE_TEST_SUITE_P(
    Scopes, OverlayContentTest,
    testing::Values(
        // A form inside a page inside the shell: the form's own commands first, then the shell's; the help
        // command is never among them; the caption carries the names from the outside in.
        OverlayCase {"FormInShell",
                     {{QStringLiteral("App"), {AppCommand::quickSearch, AppCommand::shortcutHelp}},
                      {QStringLiteral("Sale invoice"), {AppCommand::print, AppCommand::save}},
                      {QStringLiteral("Form"), {AppCommand::save, AppCommand::submit, AppCommand::cancel}}},
                     {AppCommand::save, AppCommand::submit, AppCommand::cancel, AppCommand::print,
                      AppCommand::quickSearch},
                     formCaption,
                     {formCaption, QStringLiteral("NAVIGATION"), QStringLiteral("ELSEWHERE")}},
        // Known but without an action: not on this screen.
        OverlayCase {
            "HandlersThatAreNone",
            {{QStringLiteral("Page"), {AppCommand::newRecord}, {AppCommand::refresh, AppCommand::print}}},
            {AppCommand::newRecord},
            QStringLiteral("ON THIS SCREEN · PAGE"),
            {QStringLiteral("ON THIS SCREEN · PAGE"), QStringLiteral("NAVIGATION"),
             QStringLiteral("ELSEWHERE")}},
        OverlayCase {"NoScopes",
                     {},
                     {},
                     QStringLiteral("ON THIS SCREEN"),
                     {QStringLiteral("NAVIGATION"), QStringLiteral("SHORTCUTS")}},
        OverlayCase {"OnlyTheHelpKey",
                     {{QStringLiteral("App"), {AppCommand::shortcutHelp}}},
                     {},
                     QStringLiteral("ON THIS SCREEN"),
                     {QStringLiteral("NAVIGATION"), QStringLiteral("SHORTCUTS")}},
        OverlayCase {
            "AppAndListGiveThePlainCaption",
            {{QStringLiteral("App"), {AppCommand::quickSearch}},
             {QStringLiteral("List"), {AppCommand::firstRecord, AppCommand::lastRecord}}},
            {AppCommand::firstRecord, AppCommand::lastRecord, AppCommand::quickSearch},
            QStringLiteral("ON THIS SCREEN"),
            {QStringLiteral("ON THIS SCREEN"), QStringLiteral("NAVIGATION"), QStringLiteral("ELSEWHERE")}}),
    [](const testing::TestParamInfo<OverlayCase> &info) { return std::string(info.param.name); });

// The texts of the lines, in order.
QStringList lineTexts(const QWidget &dialog)
{
    QStringList out;
    // Command descriptions and navigation lines carry this object name. Captions and key labels do
    // not, so they stay out of the list.
    for (auto *label : dialog.findChildren<QLabel *>(QStringLiteral("overlayLine")))
        out << label->text();
    return out;
}

TEST(ShortcutOverlayTest, ATurnedOffKeyShowsOffHereAndNeverElsewhere)
{
    ScopeChain chain({{QStringLiteral("Page"), {AppCommand::print}}});
    KeyboardPrefs prefs;
    // An entry without a key means turned off. Print is answered by the page and Payment is not,
    // so the two follow different rules below.
    prefs.custom[AppCommand::payment] = std::nullopt;
    prefs.custom[AppCommand::print] = std::nullopt;
    ShortcutOverlay dialog(chain.scopes(), prefs, {});

    EXPECT_FALSE(dialog.content().elsewhere.contains(AppCommand::payment));
    const auto lines = lineTexts(dialog);
    // Needed before first(), which must not be called on an empty list.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Print"));
    EXPECT_EQ(lines.count(QStringLiteral("Payment")), 0);
    EXPECT_EQ(lines.count(QStringLiteral("Print")), 1);
    // The seven navigation lines come after the screen's own.
    EXPECT_EQ(lines.mid(1, 7),
              (QStringList {QStringLiteral("Next field"), QStringLiteral("Previous field"),
                            QStringLiteral("Confirm, or go to the next field"),
                            QStringLiteral("Cancel or close"), QStringLiteral("Previous / next item"),
                            QStringLiteral("Previous / next cell or section"),
                            QStringLiteral("First / last item")}));
    QStringList offs;
    // The search covers all labels of the dialog. Print gives the one "Off"; a listed Payment
    // would have made it two.
    for (auto *label : dialog.findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Off"))
            offs << label->text();
    }
    EXPECT_EQ(offs.size(), 1);
}

QList<ShortcutOverlay *> overlaysOver(QWidget &page)
{
    QList<ShortcutOverlay *> out;
    for (auto *dialog : page.findChildren<ShortcutOverlay *>()) {
        // A closed sheet can remain a child of the page until its delayed deletion, so hidden ones
        // are not counted.
        if (dialog->isVisible())
            out << dialog;
    }
    return out;
}

void settle()
{
    // processEvents() alone does not carry out a deleteLater() made at this level, so the pending
    // deletions are sent explicitly. The second call then handles whatever else is queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(ShortcutOverlayTest, OnlyOneIsOpenAndItOpensAgainAfterClose)
{
    QWidget page;
    page.show();
    int closed = 0;
    QStringList went;
    const auto go = [&went](const QString &location) {
        went << location;
    };
    showShortcutOverlay(&page, {}, KeyboardPrefs(), go, [&closed] { ++closed; });
    // The second call must do nothing while a sheet is open. Its callback adds 100, so if it ever
    // ran, the count below would be at least 100 instead of 1.
    showShortcutOverlay(&page, {}, KeyboardPrefs(), go, [&closed] { closed += 100; });
    ASSERT_EQ(overlaysOver(page).size(), 1);
    EXPECT_TRUE(shortcutOverlayOpen());

    auto *dialog = overlaysOver(page).first();
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("closeOverlay"));
    ASSERT_NE(close, nullptr);
    // Focus given to the sheet passes on to Close, so the keyboard starts on that button.
    EXPECT_EQ(dialog->focusProxy(), close);
    close->click();
    settle();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(shortcutOverlayOpen());
    EXPECT_TRUE(overlaysOver(page).isEmpty());

    // Open again; "Change Shortcuts" closes it and then leads to the keyboard settings.
    showShortcutOverlay(&page, {}, KeyboardPrefs(), go);
    ASSERT_EQ(overlaysOver(page).size(), 1);
    overlaysOver(page).first()->findChild<QPushButton *>(QStringLiteral("changeShortcuts"))->click();
    settle();
    // The location is passed on exactly once. This sheet was opened without a callback for
    // closing, so that argument is optional.
    EXPECT_EQ(went, QStringList {QStringLiteral("/keyboard")});
    EXPECT_FALSE(shortcutOverlayOpen());
}

TEST(ShortcutOverlayTest, WithoutARouterOnlyCloseIsOffered)
{
    // The empty third argument stands for having no way to go to another page. The button for
    // changing shortcuts is then not made at all, rather than being disabled.
    ShortcutOverlay dialog({}, KeyboardPrefs(), {});
    QStringList names;
    for (auto *button : dialog.findChildren<QPushButton *>())
        names << button->text();
    EXPECT_EQ(names, QStringList {QStringLiteral("Close")});
}

// The list scrolls from the keyboard while the focus stays on the sheet's buttons: Down and Page Down move
// it on, Up back, End to its foot and Home to its head.
TEST(ShortcutOverlayTest, TheListScrollsFromTheKeyboard)
{
    QWidget page;
    page.show();
    showShortcutOverlay(&page, {}, KeyboardPrefs(), [](const QString &) {});
    ASSERT_EQ(overlaysOver(page).size(), 1);
    ShortcutOverlay *dialog = overlaysOver(page).first();
    // Made small on purpose so that the list does not fit. The events are then processed because
    // the scroll bar gets its range from the new layout.
    dialog->resize(480, 300);
    QCoreApplication::processEvents();
    QScrollBar *bar = dialog->findChild<QScrollArea *>()->verticalScrollBar();
    // With a maximum of 0 the bar could not move, and the checks for End and Home would prove
    // nothing.
    ASSERT_GT(bar->maximum(), 0) << "the list must be longer than the sheet";
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("closeOverlay"));
    // The keys go to the Close button, where the focus normally is, so the sheet has to pass them
    // on to the list. The bar's value is read directly after the key.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(close, key);
        return bar->value();
    };
    const int afterDown = press(Qt::Key_Down);
    EXPECT_GT(afterDown, 0);
    const int afterPageDown = press(Qt::Key_PageDown);
    EXPECT_GT(afterPageDown, afterDown);
    EXPECT_LT(press(Qt::Key_Up), afterPageDown);
    EXPECT_EQ(press(Qt::Key_End), bar->maximum());
    // The bar stands at its maximum after End. With a maximum of 500 and a page step of 200, Page
    // Up leads to 300; with a maximum of 150 it stops at 0.
    EXPECT_EQ(press(Qt::Key_PageUp), std::max(0, bar->maximum() - bar->pageStep()));
    EXPECT_EQ(press(Qt::Key_Home), 0);
    EXPECT_TRUE(dialog->isVisible());
    // shortcutOverlayOpen() takes no page, so its answer holds for the whole program. Closing and
    // settling here keeps this sheet from counting as open in a later test.
    close->click();
    settle();
}

} // namespace
} // namespace orvane
