/*
 * Checks the keyboard preferences as a plain value and then the cubit that loads, changes and
 * saves them. The value part covers which keys a command has, which commands answer to a key, why
 * an assignment is refused, and the JSON form. The cubit part uses an in-memory store whose
 * contents are read back directly, so it shows both the state and the written text. Documents are
 * kept under a key per user and under a shared "last" key, which serves users without one of their
 * own. A refused change must leave state and store as they were.
 */
#include "core/id_stream.h"
#include "core/keyboard/keyboard_prefs.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/logical_key.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

namespace LK = LogicalKey;
using C = AppCommand;

KeyCombo ctrl(quint64 key)
{
    return KeyCombo::withCtrl(key);
}

// Starts from the defaults and replaces only the custom map, so a test states just the entries it
// cares about.
KeyboardPrefs withCustom(CustomKeys custom)
{
    KeyboardPrefs prefs;
    prefs.custom = std::move(custom);
    return prefs;
}

// --- lookups ---------------------------------------------------------------------------------------

TEST(KeyboardPrefsLookup, KeysOfFollowTheCustomEntry)
{
    // An entry has three meanings here: a key equal to the built-in one, a different key, and an
    // empty value for a command that is turned off. A command without an entry, such as save,
    // keeps its built-in keys.
    const auto prefs = withCustom(
        {{C::find, ctrl(LK::keyF)}, {C::refresh, KeyCombo::plain(LK::fKey(9))}, {C::print, std::nullopt}});
    EXPECT_EQ(prefs.keyOf(C::save), ctrl(LK::keyS));
    EXPECT_EQ(prefs.keyOf(C::print), std::nullopt);
    EXPECT_TRUE(prefs.keysOf(C::print).isEmpty());
    // A moved command loses its further keys.
    EXPECT_EQ(prefs.keysOf(C::refresh), QList<KeyCombo> {KeyCombo::plain(LK::fKey(9))});
    // For comparison, the untouched command answers to its default F5 first and then to its
    // further key Ctrl + R.
    EXPECT_EQ(KeyboardPrefs {}.keysOf(C::refresh),
              (QList<KeyCombo> {KeyCombo::plain(LK::fKey(5)), ctrl(LK::keyR)}));
    // A command counts as custom when its entry differs from the built-in key, not merely because
    // an entry exists. Being turned off is such a difference.
    EXPECT_TRUE(prefs.isCustom(C::print));
    EXPECT_TRUE(prefs.isCustom(C::refresh));
    EXPECT_FALSE(prefs.isCustom(C::find)); // set back to exactly its built-in key
    EXPECT_FALSE(prefs.isCustom(C::save));
}

TEST(KeyboardPrefsLookup, CommandsForPutRowsCommandsFirst)
{
    const KeyboardPrefs prefs;
    // Delete stands earlier in the command table, yet the row command comes first. A caller that
    // tries the commands in this order therefore offers the key to the row first.
    EXPECT_EQ(prefs.commandsFor(ctrl(LK::keyD)), (QList<AppCommand> {C::duplicateRow, C::delete_}));
    EXPECT_EQ(prefs.commandsFor(KeyCombo::plain(LK::question)), QList<AppCommand> {C::shortcutHelp});
    EXPECT_EQ(prefs.commandsFor(ctrl(LK::keyR)), QList<AppCommand> {C::refresh});
    EXPECT_TRUE(prefs.commandsFor(ctrl(LK::keyA)).isEmpty());
    // Duplicate row and delete share Ctrl + D by design, so this pair is not reported as a
    // conflict.
    EXPECT_TRUE(prefs.conflicts().isEmpty());

    // The index follows a changed copy.
    auto moved = prefs;
    // Writes straight into the map of the copy, after the original has already answered lookups. A
    // lookup index kept from before the change would miss the new entry.
    moved.custom[C::edit] = ctrl(LK::keyD);
    // Behind the row command the others follow in table order, where edit comes before delete.
    EXPECT_EQ(moved.commandsFor(ctrl(LK::keyD)), (QList<AppCommand> {C::duplicateRow, C::edit, C::delete_}));
    // The original must still answer with two commands, so changing the copy may not reach back
    // into it.
    EXPECT_EQ(prefs.commandsFor(ctrl(LK::keyD)).size(), 2);
    using Pair = std::pair<AppCommand, AppCommand>;
    // Three commands on one key make three pairs. The pair of duplicateRow and delete_ is allowed,
    // which leaves the two that involve edit.
    EXPECT_EQ(moved.conflicts(), (QList<Pair> {{C::duplicateRow, C::edit}, {C::edit, C::delete_}}));
}

struct ProblemCase
{
    const char *name;
    CustomKeys custom;
    AppCommand command;
    KeyCombo combo;
    // Null means that the assignment is allowed.
    const char *problem;
};

void PrintTo(const ProblemCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProblemWith : public ::testing::TestWithParam<ProblemCase>
{ };

TEST_P(ProblemWith, AnswersTheFirstRuleThatApplies)
{
    const auto &c = GetParam();
    // The question is put to preferences that already hold the case's custom entries, since
    // whether a key is free depends on what the other commands use at that moment.
    const auto answer = withCustom(c.custom).problemWith(c.command, c.combo);
    if (c.problem)
        EXPECT_EQ(answer, QString::fromUtf8(c.problem));
    else
        EXPECT_FALSE(answer) << qPrintable(*answer);
}

// Taken keys are judged by current use: Ctrl + R is refused while refresh has it and free once
// refresh has moved, because a moved command loses its further keys. A command may take its own
// key again, and duplicateRow and delete_ may each return to the key they share. The typing rule
// depends on the command too: plain Delete is accepted for removeRow but refused for delete_. For
// reserved keys such as Enter the answer is the reserved reason and not the typing message.
INSTANTIATE_TEST_SUITE_P(
    KeyboardPrefs, ProblemWith,
    ::testing::Values(
        ProblemCase {"CtrlDToEditSelected",
                     {},
                     C::editSelected,
                     KeyCombo::withCtrl(LK::keyD),
                     "Shortcut already assigned to \"Delete\". Choose another shortcut."},
        ProblemCase {"CtrlDToDuplicateRow",
                     {{C::duplicateRow, KeyCombo::plain(LK::fKey(7))}},
                     C::duplicateRow,
                     KeyCombo::withCtrl(LK::keyD),
                     nullptr},
        ProblemCase {"CtrlDToDelete",
                     {{C::delete_, KeyCombo::plain(LK::fKey(7))}},
                     C::delete_,
                     KeyCombo::withCtrl(LK::keyD),
                     nullptr},
        ProblemCase {"CtrlRWhileRefreshHasIt",
                     {},
                     C::find,
                     KeyCombo::withCtrl(LK::keyR),
                     "Shortcut already assigned to \"Refresh\". Choose another shortcut."},
        ProblemCase {"CtrlRAfterRefreshMoved",
                     {{C::refresh, KeyCombo::plain(LK::fKey(9))}},
                     C::find,
                     KeyCombo::withCtrl(LK::keyR),
                     nullptr},
        ProblemCase {"PlainN",
                     {},
                     C::newRecord,
                     KeyCombo::plain(LK::keyN),
                     "N is needed for typing. Add Ctrl or Alt, or use a function key."},
        ProblemCase {"ShiftNShowsItsParts",
                     {},
                     C::newRecord,
                     KeyCombo::plain(LK::keyN, true),
                     "Shift + N is needed for typing. Add Ctrl or Alt, or use a function key."},
        ProblemCase {"DeleteToRemoveRow", {}, C::removeRow, KeyCombo::plain(LK::del), nullptr},
        ProblemCase {"DeleteToDelete",
                     {},
                     C::delete_,
                     KeyCombo::plain(LK::del),
                     "Delete is needed for typing. Add Ctrl or Alt, or use a function key."},
        ProblemCase {
            "Enter", {}, C::save, KeyCombo::plain(LK::enter), "Enter confirms or moves to the next field."},
        ProblemCase {
            "AltF4", {}, C::save, KeyCombo::withAlt(LK::fKey(4)), "Windows uses Alt + F4 to close the app."},
        ProblemCase {"OwnKeyAgain", {}, C::save, KeyCombo::withCtrl(LK::keyS), nullptr},
        ProblemCase {"TurnedOffKeyIsFree",
                     {{C::print, std::nullopt}},
                     C::save,
                     KeyCombo::withCtrl(LK::keyP),
                     nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// --- JSON ------------------------------------------------------------------------------------------

TEST(KeyboardPrefsJson, WritesTheDocumentInItsKeyOrder)
{
    // The entries are given with find first, but the text below has print first, which is the
    // order of the command table.
    auto prefs = withCustom({{C::find, KeyCombo {LK::keyF, true, true, false}}, {C::print, std::nullopt}});
    prefs.mode = KeyboardMode::keyboardFirst;
    // A turned-off command is written as null. Leaving it out would bring its built-in key back on
    // the next load.
    EXPECT_EQ(
        prefs.toJsonText(),
        uR"({"mode":"keyboardFirst","enter":"contextAware","barcodeReturnFocus":true,"tutorialSeen":false,)"
        uR"("custom":{"print":null,"find":"ctrl+shift+102"}})"_s);
    // QJsonObject sorts its members by name, so the order can be checked only on the text. The
    // parsed object then shows that the text and toJson carry the same content.
    const auto parsed = QJsonDocument::fromJson(prefs.toJsonText().toUtf8()).object();
    EXPECT_EQ(parsed, prefs.toJson());
    EXPECT_EQ(KeyboardPrefs::fromJson(parsed), prefs);
}

TEST(KeyboardPrefsJson, ReadsDamagedDocumentsWithoutError)
{
    // Each field is damaged in its own way, to show that one bad value does not spoil the others.
    // An unknown mode and flags of the wrong type fall back to their defaults, while the valid
    // enter value is kept.
    const auto doc = QJsonDocument::fromJson(R"({"mode":"turbo","enter":"nextField","barcodeReturnFocus":"no",
        "tutorialSeen":"yes","custom":{"noSuchCommand":"ctrl+110","find":"ctrl+x","save":"ctrl+alt+115",
        "print":null,"edit":4294969346}})");
    const auto prefs = KeyboardPrefs::fromJson(doc.object());
    EXPECT_EQ(prefs.mode, KeyboardMode::standard);
    EXPECT_EQ(prefs.enter, EnterBehavior::nextField);
    EXPECT_TRUE(prefs.barcodeReturnFocus);
    EXPECT_FALSE(prefs.tutorialSeen);
    // The unknown command and the unreadable "ctrl+x" are dropped, so find keeps its built-in key.
    // The bare number for edit is read as a key without modifiers: 4294969346 is 8 below F10,
    // which makes it F2.
    const CustomKeys expected {{C::save, KeyCombo {LK::keyS, true, false, true}},
                               {C::print, std::nullopt},
                               {C::edit, KeyCombo::plain(LK::fKey(2))}};
    EXPECT_EQ(prefs.custom, expected);
    // A custom value that is not an object counts as having no entries.
    EXPECT_EQ(KeyboardPrefs::fromJson(QJsonObject {{u"custom"_s, u"oops"_s}}), KeyboardPrefs {});
}

// --- the holder ------------------------------------------------------------------------------------

class FailingStore : public test::MemoryPrefsStore
{
public:
    // The co_return is never reached, but it makes the function a coroutine. The exception is
    // therefore kept in the task and reaches whoever awaits it, instead of leaving the call
    // directly.
    QCoro::Task<> write(QString, QString) override
    {
        throw std::runtime_error("disk full");
        co_return;
    }
};

class KeyboardPrefsCubitTest : public ::testing::Test
{
protected:
    // Calls loadFor explicitly, as the tests need a loaded state before their first check. A
    // second call on the same store stands for a restart of the application.
    std::shared_ptr<KeyboardPrefsCubit> makeCubit(std::optional<QString> user = std::nullopt)
    {
        auto cubit = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
        cubit->loadFor(user);
        return cubit;
    }

    // Reads the saved document past the cubit. A missing or unreadable text gives an empty object,
    // so a check for a value fails instead of crashing.
    QJsonObject stored(const QString &key) const
    {
        return QJsonDocument::fromJson(store.values.value(key).toUtf8()).object();
    }

    test::MemoryPrefsStore store;
    IdStream userIds;
};

TEST_F(KeyboardPrefsCubitTest, SavesPerUserAndUnderLastAndReadsBackAfterRestart)
{
    auto cubit = makeCubit(u"u1"_s);
    test::runTask(cubit->setMode(KeyboardMode::keyboardOnly));
    // The answer is the reason for a refusal, so an empty one means the key was assigned.
    const auto answer = test::runTask(cubit->assign(C::find, KeyCombo {LK::keyF, true, true, false}));
    EXPECT_FALSE(answer);
    test::runTask(cubit->turnOff(C::print));
    EXPECT_EQ(cubit->state().mode, KeyboardMode::keyboardOnly);
    EXPECT_EQ(stored(u"keyboard_prefs_u1"_s).value(u"custom"_s).toObject().value(u"find"_s).toString(),
              u"ctrl+shift+102"_s);
    // Each save writes the same text under both keys. The shared copy is what a user without a
    // document of their own starts from.
    EXPECT_EQ(store.values.value(u"keyboard_prefs_u1"_s), store.values.value(u"keyboard_prefs_last"_s));

    // Kept as a copy, because the first cubit is closed before the second one loads from the
    // store.
    const auto before = cubit->state();
    cubit->close();
    auto restarted = makeCubit(u"u1"_s);
    EXPECT_EQ(restarted->state(), before);
}

TEST_F(KeyboardPrefsCubitTest, FollowsTheUserIdStream)
{
    store.values.insert(u"keyboard_prefs_u1"_s, uR"({"mode":"keyboardFirst"})"_s);
    store.values.insert(u"keyboard_prefs_last"_s, uR"({"mode":"keyboardOnly"})"_s);
    auto cubit = makeCubit();
    // With no user, the state comes from the shared document.
    EXPECT_EQ(cubit->state().mode, KeyboardMode::keyboardOnly);

    // The checks follow the push directly, so the new user's document has to be loaded before push
    // returns.
    userIds.push(u"u1"_s);
    EXPECT_EQ(cubit->userId(), u"u1"_s);
    EXPECT_EQ(cubit->state().mode, KeyboardMode::keyboardFirst);
    userIds.push(u"u2"_s); // no document of their own yet: the device's last one
    EXPECT_EQ(cubit->state().mode, KeyboardMode::keyboardOnly);
    userIds.push(std::nullopt);
    EXPECT_EQ(cubit->userId(), std::nullopt);

    // After closing, the cubit must no longer react to the stream; the push below leaves the user
    // empty.
    cubit->close();
    userIds.push(u"u1"_s);
    EXPECT_EQ(cubit->userId(), std::nullopt);
}

TEST_F(KeyboardPrefsCubitTest, SavingWhileNobodyIsSignedInWritesOnlyTheLastKey)
{
    auto cubit = makeCubit();
    test::runTask(cubit->setBarcodeReturnFocus(false));
    test::runTask(cubit->tutorialOffered());
    EXPECT_EQ(store.keys(), QStringList {u"keyboard_prefs_last"_s});
    // The fallback of true makes the check strict: if the value were missing from the document,
    // toBool would return true and the test would fail.
    EXPECT_FALSE(stored(u"keyboard_prefs_last"_s).value(u"barcodeReturnFocus"_s).toBool(true));
    EXPECT_TRUE(stored(u"keyboard_prefs_last"_s).value(u"tutorialSeen"_s).toBool());
}

// The older form is a single "true" or "false" under its own key, used when there is no newer
// document. "false" turns Enter handling off, and "true" means contextAware, the same as the
// default.
TEST_F(KeyboardPrefsCubitTest, OlderEnterSettingIsReadButNotWritten)
{
    struct Case
    {
        std::optional<QString> own;
        std::optional<QString> last;
        EnterBehavior expected;
    };
    // The user's own value wins over the shared one: "true" with a shared "false" still gives
    // contextAware. The shared value counts only when the user has none.
    for (const auto &c : {Case {u"false"_s, std::nullopt, EnterBehavior::off},
                          Case {u"true"_s, u"false"_s, EnterBehavior::contextAware},
                          Case {std::nullopt, u"false"_s, EnterBehavior::off},
                          Case {std::nullopt, u"true"_s, EnterBehavior::contextAware},
                          Case {std::nullopt, std::nullopt, EnterBehavior::contextAware}}) {
        store.values.clear();
        if (c.own)
            store.values.insert(u"enter_navigation_u1"_s, *c.own);
        if (c.last)
            store.values.insert(u"enter_navigation_last"_s, *c.last);
        // Loading must not convert the old setting into a new document, so the set of keys has to
        // be the same before and after.
        const auto keysBefore = store.keys();
        auto cubit = makeCubit(u"u1"_s);
        EXPECT_EQ(cubit->state().enter, c.expected);
        EXPECT_EQ(cubit->state().mode, KeyboardMode::standard);
        EXPECT_EQ(store.keys(), keysBefore);
    }
}

TEST_F(KeyboardPrefsCubitTest, UnreadableDocumentKeepsThePreviousState)
{
    auto cubit = makeCubit();
    // Moves away from the default mode first. Otherwise a kept state and a reset to the defaults
    // would look the same.
    test::runTask(cubit->setMode(KeyboardMode::keyboardFirst));
    store.values.insert(u"keyboard_prefs_u9"_s, u"{not json"_s);
    cubit->loadFor(u"u9"_s);
    EXPECT_EQ(cubit->state().mode, KeyboardMode::keyboardFirst);
    // A document that is JSON but not an object falls back to the older form.
    store.values.insert(u"keyboard_prefs_u8"_s, u"[1,2]"_s);
    // Here the old setting is consulted and the rest starts from the defaults, so the earlier
    // keyboardFirst mode does not survive, unlike in the unreadable case above.
    store.values.insert(u"enter_navigation_u8"_s, u"false"_s);
    cubit->loadFor(u"u8"_s);
    EXPECT_EQ(cubit->state(), withCustom({}).copyWith(std::nullopt, EnterBehavior::off));
}

TEST_F(KeyboardPrefsCubitTest, RefusedAssignChangesNothing)
{
    auto cubit = makeCubit(u"u1"_s);
    // Attached after loading, so it counts only what the refused assignment would emit.
    QSignalSpy spy(cubit.get(), &HolderBase::changed);
    const auto answer = test::runTask(cubit->assign(C::editSelected, KeyCombo::withCtrl(LK::keyD)));
    EXPECT_EQ(answer, u"Shortcut already assigned to \"Delete\". Choose another shortcut."_s);
    EXPECT_EQ(spy.count(), 0);
    // A refusal ends before saving, and makeCubit has not written either, so the count is still
    // zero.
    EXPECT_EQ(store.writes, 0);
}

TEST_F(KeyboardPrefsCubitTest, ResetIsRefusedWhenAnotherCommandTookTheKey)
{
    auto cubit = makeCubit(u"u1"_s);
    // Moving quickSearch to F9 frees Ctrl + K, which edit then takes. Resetting quickSearch would
    // put both commands on that key.
    EXPECT_FALSE(test::runTask(cubit->assign(C::quickSearch, KeyCombo::plain(LK::fKey(9)))));
    EXPECT_FALSE(test::runTask(cubit->assign(C::edit, KeyCombo::withCtrl(LK::keyK))));
    // The two assignments above have already written, so the check below compares with this count
    // and not with zero.
    const auto writes = store.writes;
    const auto answer = test::runTask(cubit->reset(C::quickSearch));
    EXPECT_EQ(answer, u"Ctrl + K is now used by \"Edit\". Change that shortcut first."_s);
    EXPECT_EQ(cubit->state().keyOf(C::quickSearch), KeyCombo::plain(LK::fKey(9)));
    EXPECT_EQ(store.writes, writes);

    // Resetting the whole section clears both and always succeeds.
    EXPECT_FALSE(test::runTask(cubit->resetAll(ShortcutSection::general)));
    // Both entries disappear in one step, so neither built-in key is blocked by the other
    // command's custom one.
    EXPECT_TRUE(cubit->state().custom.empty());
}

TEST_F(KeyboardPrefsCubitTest, TurnedOffCommandGetsItsKeysBackOnReset)
{
    auto cubit = makeCubit(u"u1"_s);
    // Turning refresh off takes away its further key along with the default, so Ctrl + R finds no
    // command.
    test::runTask(cubit->turnOff(C::refresh));
    EXPECT_TRUE(cubit->state().isCustom(C::refresh));
    EXPECT_TRUE(cubit->state().commandsFor(ctrl(LK::keyR)).isEmpty());
    // The reset removes the entry rather than storing the default key, which brings back both F5
    // and Ctrl + R.
    EXPECT_FALSE(test::runTask(cubit->reset(C::refresh)));
    EXPECT_EQ(cubit->state().keysOf(C::refresh),
              (QList<KeyCombo> {KeyCombo::plain(LK::fKey(5)), ctrl(LK::keyR)}));

    // Taken meanwhile: the further key Ctrl + R now belongs to find.
    test::runTask(cubit->turnOff(C::refresh));
    EXPECT_FALSE(test::runTask(cubit->assign(C::find, ctrl(LK::keyR))));
    // The reset looks at the further keys too. F5 is still free, but Ctrl + R is taken, and that
    // is enough to refuse. The message uses the label of find, not its stored name.
    EXPECT_EQ(test::runTask(cubit->reset(C::refresh)),
              u"Ctrl + R is now used by \"Search this screen\". Change that shortcut first."_s);
}

TEST_F(KeyboardPrefsCubitTest, ResetAllOfOneSectionKeepsTheOthers)
{
    auto cubit = makeCubit(u"u1"_s);
    // The two commands belong to different sections, so resetting billing removes the first entry
    // and must leave the second.
    test::runTask(cubit->assign(C::addRow, KeyCombo::plain(LK::fKey(7))));
    test::runTask(cubit->assign(C::save, KeyCombo::plain(LK::fKey(6))));
    EXPECT_FALSE(test::runTask(cubit->resetAll(ShortcutSection::billing)));
    EXPECT_EQ(cubit->state().custom, (CustomKeys {{C::save, KeyCombo::plain(LK::fKey(6))}}));
    // Without a section the reset covers all custom entries.
    EXPECT_FALSE(test::runTask(cubit->resetAll()));
    EXPECT_TRUE(cubit->state().custom.empty());
}

TEST(KeyboardPrefsCubitFailures, AFailedWriteKeepsTheNewStateInMemory)
{
    FailingStore store;
    // A null stream is accepted: the user then comes only from calls to loadFor.
    auto cubit = std::make_shared<KeyboardPrefsCubit>(store, nullptr);
    cubit->loadFor(u"u1"_s);
    // The store throws on each write, but the error may not reach the caller. The setting stays in
    // force for this session although it was not saved.
    EXPECT_NO_THROW(test::runTask(cubit->setMode(KeyboardMode::keyboardOnly)));
    EXPECT_EQ(cubit->state().mode, KeyboardMode::keyboardOnly);
}

TEST(KeyboardPrefsCubitFailures, ChangeIsTheStateBeforeTheWriteFinishes)
{
    test::MemoryPrefsStore store;
    auto cubit = std::make_shared<KeyboardPrefsCubit>(store, nullptr);
    // The task is held without being awaited, so the next check sees what happens before the write
    // is complete. The new state has to be there already, and a screen can show it at once.
    auto pending = cubit->setEnter(EnterBehavior::tab);
    EXPECT_EQ(cubit->state().enter, EnterBehavior::tab);
    // Runs the held task to its end while the store and the cubit still exist.
    test::runTask(std::move(pending));
}

} // namespace
} // namespace orvane
