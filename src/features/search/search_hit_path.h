#pragma once

#include <QString>

namespace orvane {

struct SearchHit;

// The page of a quick-search hit: "/parties?open=<id>", "/items?open=<id>&type=<type>" (a product when
// the hit has no type), "/payment-in/<id>/receipt" or "/payment-out/<id>/receipt", "/expenses/<id>/edit",
// and for a document its kind's route, then "/<id>/edit".
QString searchHitPath(const SearchHit &hit);
// Documents, payments and expenses open over the current page, so that leaving them returns there; any
// other hit replaces it.
bool searchHitPushes(const SearchHit &hit);

} // namespace orvane
