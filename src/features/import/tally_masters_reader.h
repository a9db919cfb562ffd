#pragma once

#include "shared/csv.h"

#include <QString>

namespace orvane {

struct TallyNode;

// A Tally masters export turned into the two import tables, each headed by its definition's labels.
struct TallyData
{
    CsvTable parties; // customers and suppliers, in file order
    CsvTable items; // stock items, in file order
    int skipped = 0; // ledgers that are neither customers nor suppliers
};

// An amount as Tally writes it ("-12,500.00", "1,250.50 Dr", "10 Nos") with whether it is a debit.
struct TallyAmount
{
    double amount = 0;
    bool debit = false;
};

// Reads a masters export (decoded text) in one streaming pass, holding one ledger or stock item at a time.
// Throws FormatError when the text is not XML (a document type declaration included) or holds no ledger
// and no stock item.
TallyData parseTallyMasters(const QString &text);

// An element's text with its white space runs folded to one blank, trimmed; empty for no element.
QString _text(const TallyNode *element);
TallyAmount _tallyAmount(const QString &text);

} // namespace orvane
