#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace orvane {

struct Firm;

// The printing choices of one render of one document.
struct PrintOptions
{
    std::optional<QString> style; // "classic", "modern" or "minimal"
    std::optional<QColor> accent; // of the modern and minimal styles
    std::optional<QByteArray> logo; // the firm's logo as stored
    std::optional<QByteArray> signature; // the firm's signature picture
    QMap<QString, QByteArray> itemPictures; // by stored file id; empty when pictures are not printed
    QList<std::pair<QString, QString>> partyExtras; // the party's own fields to print: (name, value)
    std::optional<QString> currencySymbol; // of the document's foreign currency

    // The style is the given one, else the firm's `invoiceTheme`; the accent is the firm's `themeColor`.
    static PrintOptions of(const Firm &firm, std::optional<QString> currencySymbol,
                           QMap<QString, QByteArray> itemPictures, std::optional<QByteArray> logo,
                           QList<std::pair<QString, QString>> partyExtras,
                           std::optional<QByteArray> signature, std::optional<QString> style);

    bool operator==(const PrintOptions &) const = default;
};

// The accent every style falls back to: #1E5EFF.
QColor defaultAccent();

// The colour written "#RRGGBB": exactly seven characters, one "#", six hexadecimal digits in either case.
// Anything else (three digits, no "#", a sign, "0x", a stray character) gives the default accent.
QColor hexColor(const QString &text);

// Makes sure the two embedded faces are loaded (once per run); throws std::runtime_error when they cannot
// be.
void pdfTheme();

} // namespace orvane
