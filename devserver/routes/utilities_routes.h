#pragma once

#include "http/http_types.h"
#include "http/long_work.h"

#include <QJsonArray>

#include <optional>

namespace orvane::devserver {

class Store;

// Year-end housekeeping: closing the books up to a date ("/utilities/close-books"), after which every write
// dated on or before it is refused, and a new year as a new company ("/utilities/new-year") that starts
// with this one's masters, members and settings, each party's and account's balance and each item's stock
// as its opening figures; and the checks of the firm's figures ("/utilities/verify",
// "/utilities/verify/fix"): stock against its movements and document balances against what was received (both
// recalculable), and document totals against their lines (shown, never changed).
class UtilitiesRoutes
{
public:
    // `testRoutes`: also answer POST /utilities/test/stock, which sets an item's stock figure by hand so
    // that the checks have something to find.
    explicit UtilitiesRoutes(Store &store, bool testRoutes = false);

    // GET /utilities/verify and POST /utilities/verify/fix, to all but a salesman.
    Reply verify(const Request &request, const Caller &caller);
    Reply verifyAndFix(const Request &request, const Caller &caller);
    // GET /utilities/setup.
    Reply setup(const Request &request, const Caller &caller);
    // POST /utilities/close-books and /utilities/new-year, to the firm's administrators.
    Reply closeBooks(const Request &request, const Caller &caller);
    Reply newYear(const Request &request, const Caller &caller);
    // POST /utilities/test/stock, with `testRoutes` only.
    Reply setStockByHand(const Request &request, const Caller &caller);
    // PATCH /items/bulk: prices, tax rates and minimum stock of many items at once, all or none, a share of
    // them at a time.
    Steps bulkItemSteps(const Request &request, const Caller &caller);
    // Takes back the bulk changes a stop cut short; run on start.
    static void finishCutItemChanges(Store &store);

private:
    // The checks of the firm's figures; with `repair`, what can be recalculated is put right first.
    QJsonArray checks(const QString &firmId, bool repair);
    // The set-up checklist, each step done by what the firm already has.
    QJsonArray setupSteps(const QString &firmId);

    Store &m_store;
    bool m_testRoutes;
};

} // namespace orvane::devserver
