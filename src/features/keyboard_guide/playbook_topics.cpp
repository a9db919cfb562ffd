/*
 * Holds the texts of the keyboard playbook as one constant table of topics, each with an id, a few
 * short texts and a list of steps. A step can name its key in two ways: as literal text for a
 * fixed key, or as an AppCommand, so that the key the user has set can be looked up when the step
 * is shown. The table is built once, and single topics are found in it by id.
 */
#include "features/keyboard_guide/playbook_topics.h"

namespace orvane {

namespace {

using C = AppCommand;

// Lets a table entry name only what it has. The arguments go by position, so a step with a command
// passes "" for the keys first. No entry gives both literal keys and a command, and some give
// neither, such as the last one under Inventory. The last two texts are two verb forms of one
// effect, like "add a row" and "adds a row".
PlaybookStep step(const char *text, const char *keys = "", std::optional<AppCommand> command = std::nullopt,
                  const char *action = "", const char *done = "")
{
    // The texts contain arrows, which are outside Latin-1, so the bytes have to be read as UTF-8.
    return {QString::fromUtf8(text), QString::fromUtf8(keys), command, QString::fromUtf8(action),
            QString::fromUtf8(done)};
}

} // namespace

// When adding steps, keep to the pattern of the table: the last two texts go only with a command,
// and the commands that cancel, remove a row or delete leave them out. Long texts are split into
// adjacent literals, which the compiler joins without a space, so each part but the last ends with
// its own.
const QList<PlaybookTopic> &playbookTopics()
{
    // Built on the first call and constant from then on. playbookTopic() relies on this, as it
    // hands out pointers into the list.
    static const QList<PlaybookTopic> topics {
        {QStringLiteral("navigation"),
         QStringLiteral("Navigation"),
         QStringLiteral("Move around the app"),
         QStringLiteral("open_with"),
         {
             step("Go to the next field, button or row.", "Tab"),
             step("Go back to the previous one.", "Shift + Tab"),
             step("Confirm, or go on to the next field. In a picker it picks the highlighted suggestion; in "
                  "a box of several lines it starts a new line.",
                  "Enter"),
             step("Cancel, or close the dialog or form. A form with unsaved changes asks first.", "",
                  C::cancel),
             step("Search parties, items and documents from any screen.", "", C::quickSearch,
                  "open quick search", "opens quick search"),
             step("See the shortcuts of the screen you are on.", "", C::shortcutHelp, "show the shortcuts",
                  "shows the shortcuts"),
         }},
        {QStringLiteral("billing"),
         QStringLiteral("Billing"),
         QStringLiteral("Create invoices"),
         QStringLiteral("receipt"),
         {
             step("Start a new invoice. The customer box is first.", "", C::newRecord, "start a new invoice",
                  "starts a new invoice"),
             step("Type the customer and press Enter to pick them.", "Enter"),
             step("Search for an item in the row you are on.", "", C::lookup, "open Product Search",
                  "opens Product Search"),
             step("Enter goes item → quantity → price → discount → tax → the next row's item.", "Enter"),
             step("Add an item row.", "", C::addRow, "add a row", "adds a row"),
             step("Copy the row you are on.", "", C::duplicateRow, "copy the row", "copies the row"),
             step("Remove the row you are on (when the cursor is not in a text box).", "", C::removeRow),
             step("Go to the payment received.", "", C::payment, "go to the payment", "goes to the payment"),
             step("Save the invoice.", "", C::submit, "save the invoice", "saves the invoice"),
             step("Save and show it for printing.", "", C::saveAndComplete, "save and print",
                  "saves and shows it for printing"),
             step("Print it.", "", C::print, "print", "prints"),
         }},
        {QStringLiteral("inventory"),
         QStringLiteral("Inventory"),
         QStringLiteral("Manage stock"),
         QStringLiteral("inventory_2"),
         {
             step("On Items, add a new item.", "", C::newRecord, "add an item", "adds an item"),
             step("Edit the selected item. Beside the details, ↑ and ↓ through the list show each item.", "",
                  C::editSelected, "edit the item", "edits the item"),
             step("Add or reduce its stock.", "", C::adjustStock, "adjust stock", "adjusts stock"),
             step("Delete it (you are asked first).", "", C::delete_),
             step("Stock comes in with purchase bills and goes out with sale invoices: see Billing."),
         }},
        {QStringLiteral("search"),
         QStringLiteral("Search"),
         QStringLiteral("Find anything fast"),
         QStringLiteral("search"),
         {
             step("Search everything: parties, items, invoices, payments.", "", C::quickSearch,
                  "open quick search", "opens quick search"),
             step("In quick search, ↓ goes into the results; ↑ ↓ move and Enter opens one.", "↓"),
             step("Go to the search box of the screen you are on.", "", C::find, "search this screen",
                  "searches this screen"),
             step("In a picker, ↑ ↓ highlight a suggestion and Enter picks it; Esc closes the list.", "↑ ↓"),
         }},
        {QStringLiteral("tables"),
         QStringLiteral("Tables"),
         QStringLiteral("Navigate data fast"),
         QStringLiteral("table_chart"),
         {
             step("Previous / next row.", "↑ ↓"),
             step("Open the row.", "Enter"),
             step("First / last row of the page.", "Home / End"),
             step("Previous / next page.", "PgUp / PgDn"),
             step("The very first record.", "", C::firstRecord, "go to the first record",
                  "goes to the first record"),
             step("The very last record.", "", C::lastRecord, "go to the last record",
                  "goes to the last record"),
             step("Edit the selected row.", "", C::editSelected, "edit the selected row",
                  "edits the selected row"),
         }},
        {QStringLiteral("barcode"),
         QStringLiteral("Barcode"),
         QStringLiteral("Fast billing"),
         QStringLiteral("view_week"),
         {
             step("Put the cursor in the scan box above the invoice items (or the POS search box), and scan. "
                  "A scanner types the code and presses Enter for you."),
             step("Each scan adds the item; scanning it again adds one more. The box empties itself for the "
                  "next scan."),
             step("A code that is not found stays selected, so the next scan replaces it."),
             step("The cursor stays in the scan box after each scan. Turn that off in Keyboard & Shortcuts "
                  "to go to the quantity instead."),
         }},
    };
    return topics;
}

// Compares ids exactly, so "billing" finds its topic and "Billing" does not. The result points
// into the shared table: the caller must not delete it, and has to check for null, which an
// unknown id gives.
const PlaybookTopic *playbookTopic(const QString &id)
{
    // The loop variable must be a reference. With a copy, the address returned below would point
    // to an object that ends with the loop.
    for (const auto &topic : playbookTopics()) {
        if (topic.id == id)
            return &topic;
    }
    return nullptr;
}

} // namespace orvane
