#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// What printing needs to show in the demo company: a logo, a signature and an item picture, print
// settings (UPI code, party field, item pictures, terms), a dollar currency, a party with its own fields,
// a sale with pictures and a balance, a dollar sale, an e-invoiced sale and a payment received against two
// documents with a rest on account.
void seedPrintSamples(Store &store, const QString &firmId, const QString &today);

} // namespace orvane::devserver
