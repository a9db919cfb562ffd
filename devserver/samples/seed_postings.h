#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// The seed files store their documents and payments as plain records. This posts them once, through the
// rules a save goes through, so that the demo's figures agree: each party's balance is its opening balance
// moved by its documents and payments, each document's balance counts the payments set against it, and the
// stock of an item sold or bought on a seeded document moves with it.
void postSeededRecords(Store &store, const QString &firmId);

} // namespace orvane::devserver
