/*
 * Holds the user's keyboard settings, reads and writes them as JSON, and works out which keys run
 * which commands. The custom map has three states per command: no entry means the default keys, an
 * entry with a key replaces them, and an empty entry leaves the command without a key. keyOf and
 * keysOf apply that rule, and index() turns their answers around into a lookup from key to
 * commands. commandsFor and conflicts read that lookup, while problemWith tests a proposed key
 * against the current settings without storing it.
 */
#include "core/keyboard/keyboard_prefs.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace orvane {

// The reverse lookup from a combination to its commands, kept between calls. QHash has no
// dependable order, so the separate list keeps results such as conflicts() in a steady order.
struct KeyboardPrefs::Index
{
    // Copy of the custom map the index was made from, compared on each use to notice changes.
    CustomKeys builtFor;
    QList<KeyCombo> order; // combinations in the order first met
    QHash<KeyCombo, QList<AppCommand>> commands;
};

namespace {

QString jsonScalar(const QJsonValue &value)
{
    // QJsonDocument takes only an array or object at the top, so the value is wrapped in an array
    // and the brackets cut off. The text abc becomes ["abc"], 7 characters, of which the middle 5
    // are the quoted and escaped string.
    const auto text = QString::fromUtf8(QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

QString valueAsText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // A whole number is written as plain digits, so 97.0 becomes "97", which KeyCombo::decode
        // can read. The bound lies just under 2^53, up to which a double holds every whole number
        // exactly.
        if (std::floor(d) == d && std::abs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return jsonScalar(value);
}

} // namespace

bool KeyboardPrefs::operator==(const KeyboardPrefs &other) const
{
    // The cached index is left out, as it is derived from the custom map and says nothing of its
    // own.
    return mode == other.mode && enter == other.enter && custom == other.custom
        && barcodeReturnFocus == other.barcodeReturnFocus && tutorialSeen == other.tutorialSeen;
}

KeyboardPrefs KeyboardPrefs::fromJson(const QJsonObject &json)
{
    KeyboardPrefs prefs;
    const auto custom = json.value(QLatin1String("custom"));
    if (custom.isObject()) {
        const auto object = custom.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const auto command = AppCommand::byId(it.key());
            // Entries for unknown commands are skipped and the rest are still read.
            if (!command)
                continue;
            // A null is a choice of no key and must be stored as an empty entry; skipping it would
            // bring the default key back.
            if (it.value().isNull()) {
                prefs.custom[*command] = std::nullopt;
                continue;
            }
            // Text that does not decode leaves no entry, so the command keeps its default keys.
            if (const auto combo = KeyCombo::decode(valueAsText(it.value())))
                prefs.custom[*command] = *combo;
        }
    }
    // A missing, mistyped or unknown name falls back to the default instead of failing the whole
    // load.
    prefs.mode =
        keyboardModeByName(json.value(QLatin1String("mode")).toString()).value_or(KeyboardMode::standard);
    prefs.enter = enterBehaviorByName(json.value(QLatin1String("enter")).toString())
                      .value_or(EnterBehavior::contextAware);
    const auto barcode = json.value(QLatin1String("barcodeReturnFocus"));
    // Defaults to true when absent or not a boolean, whereas tutorialSeen below needs an explicit
    // true.
    prefs.barcodeReturnFocus = barcode.isBool() ? barcode.toBool() : true;
    const auto tutorial = json.value(QLatin1String("tutorialSeen"));
    prefs.tutorialSeen = tutorial.isBool() && tutorial.toBool();
    return prefs;
}

QJsonObject KeyboardPrefs::toJson() const
{
    QJsonObject customJson;
    // An empty entry is written as null, which fromJson reads back as no key.
    for (const auto &[command, combo] : custom)
        customJson.insert(command.name(), combo ? QJsonValue(combo->encode()) : QJsonValue(QJsonValue::Null));
    return QJsonObject {
        {QStringLiteral("mode"), keyboardModeName(mode)},
        {QStringLiteral("enter"), enterBehaviorName(enter)},
        {QStringLiteral("barcodeReturnFocus"), barcodeReturnFocus},
        {QStringLiteral("tutorialSeen"), tutorialSeen},
        {QStringLiteral("custom"), customJson},
    };
}

// Written by hand because QJsonObject sorts its keys, while this text keeps mode first and custom
// last. It carries the same fields as toJson, so a new setting has to be added to both.
QString KeyboardPrefs::toJsonText() const
{
    QStringList customParts;
    for (const auto &[command, combo] : custom) {
        customParts << QString(jsonScalar(command.name()) + QLatin1Char(':')
                               + (combo ? jsonScalar(combo->encode()) : QStringLiteral("null")));
    }
    const auto flag = [](bool b) {
        return b ? QStringLiteral("true") : QStringLiteral("false");
    };
    return QStringLiteral("{\"mode\":") + jsonScalar(keyboardModeName(mode)) + QStringLiteral(",\"enter\":")
        + jsonScalar(enterBehaviorName(enter)) + QStringLiteral(",\"barcodeReturnFocus\":")
        + flag(barcodeReturnFocus) + QStringLiteral(",\"tutorialSeen\":") + flag(tutorialSeen)
        + QStringLiteral(",\"custom\":{") + customParts.join(QLatin1Char(',')) + QStringLiteral("}}");
}

// An argument left empty keeps the current value. The custom map is replaced as a whole, not
// merged.
KeyboardPrefs KeyboardPrefs::copyWith(std::optional<KeyboardMode> mode_, std::optional<EnterBehavior> enter_,
                                      std::optional<CustomKeys> custom_,
                                      std::optional<bool> barcodeReturnFocus_,
                                      std::optional<bool> tutorialSeen_) const
{
    KeyboardPrefs next = *this;
    if (mode_)
        next.mode = *mode_;
    if (enter_)
        next.enter = *enter_;
    if (custom_)
        next.custom = std::move(*custom_);
    if (barcodeReturnFocus_)
        next.barcodeReturnFocus = *barcodeReturnFocus_;
    if (tutorialSeen_)
        next.tutorialSeen = *tutorialSeen_;
    return next;
}

std::optional<KeyCombo> KeyboardPrefs::keyOf(AppCommand command) const
{
    const auto it = custom.find(command);
    // The entry is returned even when empty, which is how a command ends up without a key.
    if (it != custom.end())
        return it->second;
    return command.defaultKey();
}

QList<KeyCombo> KeyboardPrefs::keysOf(AppCommand command) const
{
    QList<KeyCombo> keys;
    if (const auto key = keyOf(command))
        keys << *key;
    // The extra keys go with the defaults, so an entry in the map, even an empty one, switches
    // them off.
    if (!custom.contains(command))
        keys << command.alsoKeys();
    return keys;
}

// Rebuilds the lookup when the custom map differs from the one it was built for. The returned
// reference should not be kept across a change of settings, since the next call may replace the
// index.
const KeyboardPrefs::Index &KeyboardPrefs::index() const
{
    if (m_index && m_index->builtFor == custom)
        return *m_index;
    auto built = std::make_shared<Index>();
    built->builtFor = custom;
    for (const auto command : AppCommand::values()) {
        for (const auto &combo : keysOf(command)) {
            auto it = built->commands.find(combo);
            if (it == built->commands.end()) {
                built->order << combo;
                it = built->commands.insert(combo, {});
            }
            // A command may name the same key twice, as its default and among its extra keys;
            // listed twice, it would be paired with itself in conflicts().
            if (!it->contains(command))
                it->append(command);
        }
    }
    for (auto &list : built->commands) {
        // Commands of the rows area come first for a shared key. The sort is stable, so within
        // each group the order of AppCommand::values() stays.
        std::stable_sort(list.begin(), list.end(), [](AppCommand a, AppCommand b) {
            return a.area() == ShortcutArea::rows && b.area() != ShortcutArea::rows;
        });
    }
    m_index = std::move(built);
    return *m_index;
}

QList<AppCommand> KeyboardPrefs::commandsFor(const KeyCombo &combo) const
{
    // A combination bound to nothing gives an empty list.
    return index().commands.value(combo);
}

bool KeyboardPrefs::isCustom(AppCommand command) const
{
    const auto it = custom.find(command);
    if (it == custom.end())
        return false;
    // An entry that repeats the default does not count as custom, nor does an empty entry for a
    // command that has no default key.
    return it->second != std::optional<KeyCombo>(command.defaultKey());
}

bool KeyboardPrefs::mayShare(AppCommand a, AppCommand b)
{
    // Sharing is declared only on the rows command, which must name the global command as its
    // partner, so both argument orders are tried.
    const auto allows = [](AppCommand rowsCommand, AppCommand globalCommand) {
        return rowsCommand.area() == ShortcutArea::rows && globalCommand.area() == ShortcutArea::global
            && rowsCommand.sharesKeyWith() == std::optional<AppCommand>(globalCommand);
    };
    return allows(a, b) || allows(b, a);
}

QList<std::pair<AppCommand, AppCommand>> KeyboardPrefs::conflicts() const
{
    QList<std::pair<AppCommand, AppCommand>> out;
    const auto &idx = index();
    for (const auto &combo : idx.order) {
        const auto &list = idx.commands[combo];
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Starting behind i reports each pair once: three commands on one key give the pairs
            // 0-1, 0-2 and 1-2, less those that may share.
            for (qsizetype j = i + 1; j < list.size(); ++j) {
                if (!mayShare(list[i], list[j]))
                    out.append({list[i], list[j]});
            }
        }
    }
    return out;
}

std::optional<QString> KeyboardPrefs::problemWith(AppCommand command, const KeyCombo &combo) const
{
    // Reserved keys are refused first, for all commands, including the three exempted from the
    // typing rule below.
    if (auto reason = reservedReason(combo))
        return reason;
    if (isTextEditingKey(combo) && command != AppCommand::removeRow && command != AppCommand::firstRecord
        && command != AppCommand::lastRecord) {
        return QString(combo.parts().join(QStringLiteral(" + "))
                       + QStringLiteral(" is needed for typing. Add Ctrl or Alt, or use a function key."));
    }
    for (const auto other : AppCommand::values()) {
        // The command itself is skipped, so choosing the key it already has is no clash.
        if (other == command)
            continue;
        // Looks at the extra keys as well as the main one. The first clash in the order of
        // AppCommand::values() is the one named to the user.
        const auto keys = keysOf(other);
        if (!keys.contains(combo) || mayShare(command, other))
            continue;
        return QString(QStringLiteral("Shortcut already assigned to \"") + other.label()
                       + QStringLiteral("\". Choose another shortcut."));
    }
    return std::nullopt;
}

} // namespace orvane
