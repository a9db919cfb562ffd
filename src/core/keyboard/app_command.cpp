/*
 * Keeps the fixed data of the commands in one table and answers the questions put to an AppCommand
 * from its row there. A command is no more than an id, and that id is the index of its row, so the
 * rows must stand in the order of the Id enum: a row out of place would give a command another
 * one's name, texts and key. Additional keys are not in the table but in alsoKeys, and byId
 * searches by name through the list that values builds from the ids.
 */
#include "core/keyboard/app_command.h"

#include "core/keyboard/logical_key.h"

#include <array>

namespace orvane {

namespace {

namespace LK = LogicalKey;

// One command's data. The texts are pointers to string literals, which last as long as the
// program, so a row owns no memory.
struct CommandRow
{
    const char *name;
    const char *label;
    const char *description;
    ShortcutSection section;
    const char *group;
    ShortcutArea area;
    KeyCombo defaultKey;
    // The id of the other command, held as an int because Id has no member for "none".
    int sharesKeyWith; // -1 for none
};

using S = ShortcutSection;
using A = ShortcutArea;

// The table is built on the first call and then kept, so the references handed out stay valid.
const std::array<CommandRow, AppCommand::count> &rows()
{
    static const std::array<CommandRow, AppCommand::count> table {{
        {"newRecord", "New", "Start a new record on this screen: an invoice, a party, an item…", S::general,
         "Application", A::global, KeyCombo::withCtrl(LK::keyN), -1},
        {"save", "Save",
         "Save what is open (a saved invoice then opens its preview, or closes when the preview is off).",
         S::general, "Application", A::global, KeyCombo::withCtrl(LK::keyS), -1},
        {"saveAndComplete", "Save & complete",
         "Save and finish, for example save the invoice and show it for printing.", S::general, "Application",
         A::global, KeyCombo::withCtrl(LK::enter), -1},
        {"submit", "Save / submit", "Save the form, like its main button.", S::general, "Application",
         A::global, KeyCombo::plain(LK::fKey(10)), -1},
        {"print", "Print", "Print or share what is open.", S::general, "Application", A::global,
         KeyCombo::withCtrl(LK::keyP), -1},
        {"payment", "Payment", "Go to the payment of what is open, or record a payment.", S::general,
         "Application", A::global, KeyCombo::plain(LK::fKey(8)), -1},
        {"refresh", "Refresh", "Load the screen again from the server.", S::general, "Application", A::global,
         KeyCombo::plain(LK::fKey(5)), -1},
        {"find", "Search this screen", "Go to this screen's search box.", S::general, "Search", A::global,
         KeyCombo::withCtrl(LK::keyF), -1},
        {"lookup", "Lookup", "Open the lookup for the field you are on: items, parties, invoices…",
         S::general, "Search", A::global, KeyCombo::plain(LK::fKey(4)), -1},
        {"quickSearch", "Quick search", "Search parties, items and documents anywhere in the app.",
         S::general, "Search", A::global, KeyCombo::withCtrl(LK::keyK), -1},
        {"edit", "Edit", "Edit the record that is open.", S::general, "Records", A::global,
         KeyCombo::withCtrl(LK::keyE), -1},
        {"editSelected", "Edit selected", "Edit the selected row or record.", S::general, "Records",
         A::global, KeyCombo::plain(LK::fKey(2)), -1},
        {"delete", "Delete", "Delete or void the record, where you are allowed to.", S::general, "Records",
         A::global, KeyCombo::withCtrl(LK::keyD), -1},
        {"firstRecord", "First record", "Go to the first record.", S::general, "Records", A::global,
         KeyCombo::withCtrl(LK::home), -1},
        {"lastRecord", "Last record", "Go to the last record.", S::general, "Records", A::global,
         KeyCombo::withCtrl(LK::end), -1},
        {"cancel", "Cancel / close", "Cancel what you are doing, or close the dialog or form.", S::general,
         "Windows/Dialogs", A::global, KeyCombo::plain(LK::escape), -1},
        {"shortcutHelp", "Show shortcuts",
         "Show the shortcuts for this screen (also \"?\" when not typing in a box).", S::general,
         "Windows/Dialogs", A::global, KeyCombo::withCtrl(LK::slash), -1},
        {"addRow", "Add row", "Add a new row: an invoice item, or a new record in a list.", S::billing,
         "Items", A::rows, KeyCombo::plain(LK::insert), -1},
        {"removeRow", "Remove row", "Remove or delete the row you are on (not while typing in a box).",
         S::billing, "Items", A::rows, KeyCombo::plain(LK::del), -1},
        {"duplicateRow", "Duplicate item row", "Copy the row you are on into a new row below it.", S::billing,
         "Items", A::rows, KeyCombo::withCtrl(LK::keyD), AppCommand::delete_},
        {"adjustStock", "Adjust stock", "Add or reduce the stock of the selected item.", S::inventory,
         "Adjustment", A::global, KeyCombo::withAlt(LK::keyA), -1},
    }};
    return table;
}

const CommandRow &row(AppCommand command)
{
    // The index is not checked here: a command must be made from a real Id member, which keeps it
    // within 0 and count - 1.
    return rows()[size_t(command.index())];
}

} // namespace

QString AppCommand::name() const
{
    // The names are plain ASCII, so Latin-1 reads them unchanged. The user's own keys are stored
    // under them, so a renamed command would no longer match what was stored.
    return QString::fromLatin1(row(*this).name);
}

QString AppCommand::label() const
{
    return QString::fromUtf8(row(*this).label);
}

QString AppCommand::description() const
{
    // Some descriptions hold characters outside ASCII, such as "…", which need reading as UTF-8.
    return QString::fromUtf8(row(*this).description);
}

ShortcutSection AppCommand::section() const
{
    return row(*this).section;
}

QString AppCommand::group() const
{
    return QString::fromUtf8(row(*this).group);
}

ShortcutArea AppCommand::area() const
{
    return row(*this).area;
}

// The link is written on one side only: duplicateRow gives delete_, as both default to Ctrl+D,
// while delete_ itself gives none. A check of two commands for a clash has to ask the rows
// command.
std::optional<AppCommand> AppCommand::sharesKeyWith() const
{
    const int other = row(*this).sharesKeyWith;
    if (other < 0)
        return std::nullopt;
    return AppCommand(Id(other));
}

KeyCombo AppCommand::defaultKey() const
{
    return row(*this).defaultKey;
}

// Keys that work beside the default one, such as Ctrl+R next to F5 for refresh; most commands have
// none.
QList<KeyCombo> AppCommand::alsoKeys() const
{
    switch (m_id) {
    case refresh:
        return {KeyCombo::withCtrl(LK::keyR)};
    case shortcutHelp:
        // Three forms of the same typed "?", on the question key and on the slash key, so that a
        // press matching any one of them is enough.
        return {KeyCombo::plain(LK::question, true), KeyCombo::plain(LK::question),
                KeyCombo::plain(LK::slash, true)};
    default:
        return {};
    }
}

// The match is exact and minds case: "delete" finds delete_, while "Delete" or an unknown name
// gives none.
std::optional<AppCommand> AppCommand::byId(const QString &name)
{
    for (const auto command : values()) {
        if (command.name() == name)
            return command;
    }
    return std::nullopt;
}

const QList<AppCommand> &AppCommand::values()
{
    static const QList<AppCommand> all = [] {
        QList<AppCommand> out;
        // This relies on the ids running from 0 without gaps. count is derived from adjustStock,
        // so a member added after that one is left out here until count is changed too.
        for (int i = 0; i < count; ++i)
            out << AppCommand(Id(i));
        return out;
    }();
    return all;
}

} // namespace orvane
