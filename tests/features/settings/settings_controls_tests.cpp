/*
 * Drives the settings screen through its widgets and checks what reaches the draft, the save bar
 * and the service. SettingsRig opens the screen on one tab with given stored settings; a test then
 * finds a control by its label, types or clicks, and reads the draft back. An edit shows the bar,
 * discarding restores the stored values, and saving sends a PATCH to /firm. Typing rules live in a
 * table run by one parameterised test, while behaviour that takes several steps has tests of its
 * own.
 */
#include "features/settings/colour_swatch.h"
#include "features/settings/settings_cubit.h"
#include "features/settings/settings_view.h"
#include "settings_rig.h"
#include "shared/notices.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// ---- typing into a box: (box, typed text) → the draft ----

struct TypingCase
{
    // Used both in failure messages and as the test's name, which is why it is written with
    // underscores and no spaces.
    const char *name;
    const char *tab;
    // The stored values the screen opens with; refused text must leave the draft at these.
    QJsonObject settings;
    const char *box; // accessible name
    QString typed;
    // Judges the whole draft, because the cases look at different fields and some have to check
    // two at once.
    std::function<bool(const FirmSettings &)> holds;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name.
std::ostream &operator<<(std::ostream &out, const TypingCase &c)
{
    return out << c.name;
}

// No case types 15, so a draft still at 15 afterwards means the text was refused.
const QJsonObject kDueDates {{u"dueDatesEnabled"_s, true}, {u"defaultCreditDays"_s, 15}};
// The same holds for 7 here: no case types it, so finding it again shows that the text was not
// taken.
const QJsonObject kDailyBackup {{u"autoBackup"_s, u"daily"_s}, {u"autoBackupKeep"_s, 7}};
// The sale prefix is stored only in the separate invoicePrefix field, while the estimate has its
// own entry in the map. The sale box must therefore fall back to invoicePrefix, and editing it has
// to deal with both places.
const QJsonObject kSaleFromInvoicePrefix {{u"invoicePrefix"_s, u"INV-"_s},
                                          {u"prefixes"_s, QJsonObject {{u"estimate"_s, u"EST/"_s}}}};

bool creditDays(const FirmSettings &s, qint64 days)
{
    return s.defaultCreditDays == days;
}

const TypingCase kTyping[] = {
    {"credit_days_letters", "transaction", kDueDates, "Default credit period", u"abc"_s,
     [](const FirmSettings &s) {
         return creditDays(s, 15);
     }},
    {"credit_days_negative", "transaction", kDueDates, "Default credit period", u"-1"_s,
     [](const FirmSettings &s) {
         return creditDays(s, 15);
     }},
    {"credit_days_400", "transaction", kDueDates, "Default credit period", u"400"_s,
     [](const FirmSettings &s) {
         return creditDays(s, 15);
     }},
    {"credit_days_padded", "transaction", kDueDates, "Default credit period", u" 30 "_s,
     [](const FirmSettings &s) {
         // Spaces around the number are ignored, so " 30 " gives 30.
         return creditDays(s, 30);
     }},
    {"credit_days_365", "transaction", kDueDates, "Default credit period", u"365"_s,
     [](const FirmSettings &s) {
         // 365 is the highest credit period accepted; one more, in the next row, leaves the stored
         // 15.
         return creditDays(s, 365);
     }},
    {"credit_days_366", "transaction", kDueDates, "Default credit period", u"366"_s,
     [](const FirmSettings &s) {
         return creditDays(s, 15);
     }},
    {"sale_prefix_edited", "transaction", kSaleFromInvoicePrefix, "Sale Invoice", u"S-"_s,
     [](const FirmSettings &s) {
         // An edit moves the sale prefix into the map and empties invoicePrefix, so the value is
         // no longer held in two places.
         return s.prefixes.value(u"sale"_s) == u"S-"_s && s.invoicePrefix.isEmpty();
     }},
    {"sale_prefix_emptied", "transaction", kSaleFromInvoicePrefix, "Sale Invoice", QString(),
     [](const FirmSettings &s) {
         // Both places must end up empty. If invoicePrefix kept "INV-", the box would fall back to
         // it and the prefix could not be removed.
         return !s.prefixes.contains(u"sale"_s) && s.invoicePrefix.isEmpty();
     }},
    {"estimate_prefix_emptied", "transaction", kSaleFromInvoicePrefix, "Estimate", QString(),
     [](const FirmSettings &s) {
         // Emptying a prefix removes its key instead of storing an empty string, and editing the
         // estimate leaves the sale's invoicePrefix alone.
         return !s.prefixes.contains(u"estimate"_s) && s.invoicePrefix == u"INV-"_s;
     }},
    {"charge_names_two_commas",
     "tax",
     {{u"additionalChargesEnabled"_s, true}},
     "Charge names",
     u"Shipping,,Packaging"_s,
     [](const FirmSettings &s) {
         // Two commas in a row give an empty name between them, so the draft holds three entries,
         // not two.
         return s.chargeNames == QStringList {u"Shipping"_s, QString(), u"Packaging"_s};
     }},
    {"keep_1", "general", kDailyBackup, "Keep the latest", u"1"_s,
     [](const FirmSettings &s) {
         // The range is 1 to 60 with both ends accepted. The rows for 0 and 61 step just outside
         // it and leave 7.
         return s.autoBackupKeep == 1;
     }},
    {"keep_60", "general", kDailyBackup, "Keep the latest", u"60"_s,
     [](const FirmSettings &s) {
         return s.autoBackupKeep == 60;
     }},
    {"keep_0", "general", kDailyBackup, "Keep the latest", u"0"_s,
     [](const FirmSettings &s) {
         return s.autoBackupKeep == 7;
     }},
    {"keep_61", "general", kDailyBackup, "Keep the latest", u"61"_s,
     [](const FirmSettings &s) {
         return s.autoBackupKeep == 7;
     }},
    {"default_unit_capitals",
     "item",
     {},
     "Default unit for new items",
     u" pcs "_s,
     [](const FirmSettings &s) {
         // Trimmed and put in capitals on the way to the draft: " pcs " becomes "PCS".
         return s.defaultUnit == u"PCS"_s;
     }},
};

class TypingTest : public testing::TestWithParam<TypingCase>
{
protected:
    // GoogleTest builds a new fixture for each case, so no draft or stored setting carries over to
    // the next.
    test::SettingsRig s;
};

TEST_P(TypingTest, SetsTheDraftOnlyWithTextItCanTake)
{
    const TypingCase &c = GetParam();
    s.open(c.settings, QString::fromLatin1(c.tab));
    QLineEdit *box = s.box(QString::fromUtf8(c.box));
    ASSERT_NE(box, nullptr);
    // Code can put text into a hidden box, so without this check a case could pass on a box that
    // the user cannot reach.
    ASSERT_TRUE(box->isVisibleTo(s.screen.get()));
    s.typeInto(box, c.typed);
    EXPECT_TRUE(c.holds(s.draft()));
    EXPECT_EQ(s.screen->cubit().state().rev, 1) << "typing never renews the boxes";
}

INSTANTIATE_TEST_SUITE_P(Boxes, TypingTest, testing::ValuesIn(kTyping),
                         [](const testing::TestParamInfo<TypingCase> &info) { return info.param.name; });

// ---- what the boxes show ----

TEST(SettingsControlsTest, BoxesShowTheStoredValuesAndDiscardPutsThemBack)
{
    test::SettingsRig s;
    s.open({{u"invoicePrefix"_s, u"INV-"_s},
            {u"loyaltyEnabled"_s, true},
            {u"loyaltyEarnPer"_s, 2.5},
            {u"invoiceTerms"_s, u"No returns"_s}},
           u"party"_s);
    EXPECT_EQ(s.box(u"One point for every"_s)->text(), u"2"_s);
    EXPECT_EQ(s.draft().loyaltyEarnPer, 2.5) << "shown without its fraction, kept until edited";

    s.screen->setTab(u"transaction"_s);
    QLineEdit *sale = s.box(u"Sale Invoice"_s);
    EXPECT_EQ(sale->text(), u"INV-"_s);
    s.typeInto(sale, u"S-"_s);
    ASSERT_TRUE(s.barShown());
    s.screen->view()->discardButton()->click();
    // Read through the pointer taken before the edit, so discarding has to refill the existing box
    // and not replace it.
    EXPECT_EQ(sale->text(), u"INV-"_s);
    EXPECT_FALSE(s.barShown());
}

TEST(SettingsControlsTest, SegmentsAndSwatchesCheckOnlyWhatMatchesTheDraft)
{
    test::SettingsRig s;
    // A stored width of 57 matches neither 58 nor 80, so neither segment may be checked, not even
    // the nearest. The colour is stored in small letters and has to match the swatch named in
    // capitals.
    s.open({{u"thermalWidth"_s, 57}, {u"themeColor"_s, u"#0f766e"_s}}, u"print"_s);
    const QAbstractButton *narrow = s.button(u"58 mm (2 inch)"_s);
    QAbstractButton *wide = s.button(u"80 mm (3 inch)"_s);
    EXPECT_FALSE(narrow->isChecked());
    EXPECT_FALSE(wide->isChecked());
    for (ColourSwatch *spot : s.screen->findChildren<ColourSwatch *>(u"printSwatch"_s))
        EXPECT_EQ(spot->isChecked(), spot->accessibleName() == u"#0F766E"_s)
            << spot->accessibleName().toStdString();

    // Focus and the Space key choose the segment from the keyboard, and the draft must move from
    // 57 to 80.
    wide->setFocus();
    QTest::keyClick(wide, Qt::Key_Space);
    EXPECT_EQ(s.draft().thermalWidth, 80);
    EXPECT_TRUE(wide->isChecked());
    EXPECT_FALSE(narrow->isChecked());
}

TEST(SettingsControlsTest, PaymentRemindersStartAtSevenEachTimeTheyAreTurnedOn)
{
    test::SettingsRig s;
    // A null number of days means reminders are off. There is no separate switch in the draft, so
    // the button's state has to follow from this one value.
    s.open({{u"paymentReminderDays"_s, QJsonValue::Null}}, u"party"_s);
    QAbstractButton *reminders = s.button(u"Payment reminders"_s);
    EXPECT_FALSE(reminders->isChecked());
    // The box exists while reminders are off but is hidden, so it can be looked up before they are
    // turned on.
    EXPECT_EQ(s.box(u"Remind when an invoice is unpaid for"_s)->isVisibleTo(s.screen.get()), false);

    reminders->setFocus();
    QTest::keyClick(reminders, Qt::Key_Space);
    QLineEdit *days = s.box(u"Remind when an invoice is unpaid for"_s);
    EXPECT_EQ(s.draft().paymentReminderDays, 7);
    EXPECT_TRUE(days->isVisibleTo(s.screen.get()));
    s.typeInto(days, u"20"_s);
    EXPECT_EQ(s.draft().paymentReminderDays, 20);

    // Turning reminders off clears the number completely. The 20 typed above is not remembered, so
    // turning them on again gives 7.
    QTest::keyClick(reminders, Qt::Key_Space);
    EXPECT_EQ(s.draft().paymentReminderDays, std::nullopt);
    EXPECT_FALSE(days->isVisibleTo(s.screen.get()));
    QTest::keyClick(reminders, Qt::Key_Space);
    EXPECT_EQ(s.draft().paymentReminderDays, 7);
}

// ---- the firm's own party fields ----

QStringList fieldBoxTexts(const test::SettingsRig &s)
{
    QStringList texts;
    // Box names count from 1. A position with no box, or with a hidden one, is skipped, so the
    // result holds just the fields on screen, in order.
    for (int n = 1; n <= 4; ++n) {
        if (QLineEdit *box = s.box(u"Field %1 name"_s.arg(n)); box && box->isVisibleTo(s.screen.get()))
            texts.append(box->text());
    }
    return texts;
}

TEST(SettingsControlsTest, PartyFieldsGrowToFourAndRemovingOneMovesTheNextUp)
{
    test::SettingsRig s;
    const QJsonArray three {QJsonObject {{u"name"_s, u"Route"_s}}, QJsonObject {{u"name"_s, u"Area"_s}},
                            QJsonObject {{u"name"_s, u"Licence"_s}, {u"showInPrint"_s, true}}};
    s.open({{u"partyFields"_s, three}}, u"party"_s);
    EXPECT_EQ(fieldBoxTexts(s), (QStringList {u"Route"_s, u"Area"_s, u"Licence"_s}));

    s.button(u"Remove field 2"_s)->click();
    // Lets queued work run before the boxes are read, so that rows updated later than the click
    // are included.
    QCoreApplication::processEvents();
    EXPECT_EQ(fieldBoxTexts(s), (QStringList {u"Route"_s, u"Licence"_s}));
    // Field 2 is index 1 in the draft. Removing it moves Licence from index 2 to 1, and its print
    // flag must move with the name.
    EXPECT_TRUE(s.draft().partyFields.at(1).showInPrint);

    QAbstractButton *add = s.screen->findChild<QPushButton *>(u"addPartyField"_s);
    // Two fields are left, so two more bring the list to four, where the button to add another
    // disappears.
    add->click();
    add->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(fieldBoxTexts(s), (QStringList {u"Route"_s, u"Licence"_s, QString(), QString()}));
    EXPECT_FALSE(add->isVisibleTo(s.screen.get())) << "four is the most";
    EXPECT_EQ(s.draft().toJson().at("partyFields").size(), 4u) << "empty names are kept";
}

TEST(SettingsControlsTest, APartyFieldNameTypedBackStaysDirtyUntilDiscarded)
{
    test::SettingsRig s;
    s.open({{u"partyFields"_s, QJsonArray {QJsonObject {{u"name"_s, u"Route"_s}}}}}, u"party"_s);
    QLineEdit *name = s.box(u"Field 1 name"_s);
    // The second text puts the stored name back, yet the bar must stay: for party fields an edit
    // counts even when the text ends up the same. Discarding then clears it.
    s.typeInto(name, u"Road"_s);
    s.typeInto(name, u"Route"_s);
    EXPECT_EQ(s.draft().partyFields.at(0).name, u"Route"_s);
    EXPECT_TRUE(s.barShown()) << "an edited entry counts as changed";

    s.screen->view()->discardButton()->click();
    EXPECT_FALSE(s.barShown());
    // Looked up again, so the check holds even if discarding rebuilds the row.
    EXPECT_EQ(s.box(u"Field 1 name"_s)->text(), u"Route"_s);
}

// Escape with unsaved changes asks "Discard changes?" as every form does: "Keep Editing" keeps what was
// typed, "Discard" puts the saved values back. With nothing changed it asks nothing.
TEST(SettingsControlsTest, EscapeWithUnsavedChangesAsksBeforeDroppingThem)
{
    test::SettingsRig s;
    test::ProgramKeys keys;
    s.open(kDailyBackup, u"general"_s);
    s.screen->show();
    // Qt reports a focus widget only for an active window, and the Escape presses in the loop are
    // sent to that widget.
    QApplication::setActiveWindow(s.screen.get());
    // Finds the question now on screen. Hidden dialogs are skipped because a closed one can stay a
    // child of the screen until it is deleted.
    const auto question = [&]() -> QDialog * {
        for (auto *asked : s.screen->findChildren<QDialog *>(u"confirmDialog"_s)) {
            if (asked->isVisible())
                return asked;
        }
        return nullptr;
    };
    QLineEdit *keep = s.box(u"Keep the latest"_s);
    ASSERT_NE(keep, nullptr);
    keep->setFocus();
    QTest::keyClick(keep, Qt::Key_Escape);
    EXPECT_EQ(question(), nullptr) << "asked with nothing changed";

    s.typeInto(keep, u"30"_s);
    ASSERT_TRUE(s.barShown());
    // The order matters. Cancelling keeps the edit, so the second Escape still has something to
    // ask about; confirming first would leave nothing unsaved for the other answer.
    for (const char *answer : {"cancelButton", "confirmButton"}) {
        SCOPED_TRACE(answer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QDialog *asked = question();
        ASSERT_NE(asked, nullptr) << "Escape did nothing with unsaved changes";
        EXPECT_EQ(asked->windowTitle(), u"Discard changes?"_s);
        asked->findChild<QPushButton *>(QString::fromLatin1(answer))->click();
        // The question must be gone before the next pass, or the lookup could return the old
        // dialog.
        ASSERT_TRUE(test::waitUntil([&] { return question() == nullptr; }));
        if (std::string_view(answer) == "cancelButton") {
            EXPECT_TRUE(s.barShown());
            EXPECT_EQ(keep->text(), u"30"_s);
            EXPECT_EQ(s.draft().autoBackupKeep, 30);
        }
    }
    EXPECT_FALSE(s.barShown());
    // Confirming brings back the stored 7 in the draft and in the box, and no PATCH has been sent
    // by either answer.
    EXPECT_EQ(s.draft().autoBackupKeep, 7);
    EXPECT_EQ(s.box(u"Keep the latest"_s)->text(), u"7"_s);
    EXPECT_TRUE(s.rig.service.requestsTo("PATCH", u"/firm"_s).isEmpty());
}

// ---- links and the save bar ----

TEST(SettingsControlsTest, LinksReplaceThePageAndSavingHidesTheBar)
{
    test::SettingsRig s;
    // The answer carries the firm with accounting turned on. After the save it agrees with the
    // draft, so the bar has nothing left to offer.
    s.rig.service.on("PATCH", u"/firm"_s,
                     test::FakeAnswer::json(test::firmWith(QJsonObject {{u"accountingEnabled"_s, true}})));
    s.open({}, u"accounting"_s);
    QAbstractButton *accounting = s.button(u"Accounting (journal entries)"_s);
    // The link to the journals stays hidden while accounting is off; it is checked again after the
    // save.
    EXPECT_FALSE(s.button(u"Journal entries"_s)->isVisibleTo(s.screen.get()));
    accounting->setFocus();
    QTest::keyClick(accounting, Qt::Key_Space);
    ASSERT_TRUE(s.barShown());

    // The bar stays on another group of the same page.
    s.screen->setTab(u"theme"_s);
    EXPECT_TRUE(s.barShown());
    s.screen->setTab(u"accounting"_s);

    // The key and the click follow each other without waiting, yet exactly one PATCH is expected
    // below. A save already under way must therefore not start a second.
    QTest::keyClick(s.screen->view()->saveButton(), Qt::Key_S, Qt::ControlModifier);
    s.screen->view()->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !s.barShown(); }));
    EXPECT_EQ(s.rig.service.requestsTo("PATCH", u"/firm"_s).size(), 1);

    QAbstractButton *journals = s.button(u"Journal entries"_s);
    ASSERT_TRUE(journals->isVisibleTo(s.screen.get()));
    journals->click();
    // The rig records where the link leads, so the test can check the path without opening the
    // page.
    EXPECT_EQ(s.wentTo, QList<QString> {u"/journals"_s});
}

// A save the service refuses is never shown as saved: the switch keeps what was chosen, the bar stays to try
// again, and the service's sentence is shown instead of "Settings saved".
TEST(SettingsControlsTest, ARefusedSaveKeepsTheChoiceAndTheBarAndSaysWhy)
{
    test::SettingsRig s;
    s.rig.service.on("PATCH", u"/firm"_s,
                     test::FakeAnswer::error(403, u"Only the owner can change the settings"_s));
    s.open({}, u"accounting"_s);
    QAbstractButton *accounting = s.button(u"Accounting (journal entries)"_s);
    accounting->click();
    ASSERT_TRUE(accounting->isChecked());
    s.screen->view()->saveButton()->click();
    // Waits for the notice because a refused save leaves the bar up, so the bar cannot show that
    // the answer has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(s.screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(s.screen.get()), u"Only the owner can change the settings"_s);
    EXPECT_TRUE(accounting->isChecked());
    EXPECT_TRUE(s.barShown());
    EXPECT_TRUE(s.draft().accountingEnabled);
    // The button has to be enabled again after the refusal, or the bar would stay with no way to
    // repeat the save.
    EXPECT_TRUE(s.screen->view()->saveButton()->isEnabled());
}

} // namespace
} // namespace orvane
