#pragma once

#include <QString>

namespace orvane {

struct SearchHit;

// The two lines a quick-search result shows. A party reads "Ravi" / its phone (or "Party"); an item
// "Soap" / "Item · ₹ 1,200.00 · Stock 12"; a document "Sale Invoice INV-7" / "Ravi · 01/04/2024 · ₹ 10.00";
// a payment "Payment-In P-3" / the same; an expense "Expense 7 · Travel" / "03/04/2024 · ₹ 250.00 · Taxi".
QString searchHitTitle(const SearchHit &hit);
QString searchHitSubtitle(const SearchHit &hit);

} // namespace orvane
