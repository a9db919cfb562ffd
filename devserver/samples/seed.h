#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

struct SeedOptions
{
    bool demo = true; // seed the demo company on first start
    // The demo company also gets what its documents work with (seed_documents.h). The program turns it on;
    // the service's own tests keep the small company.
    bool documentData = false;
    QString demoPassword; // empty: generate one on first start; given later: set it on the demo logins
    QString masterEmail = QStringLiteral("master@orvane.local");
    QString masterPassword; // empty: generate one when the master login is made; given later: set it
    // With the demo company: pictures, print settings and documents that show every printed layout.
    bool printSamples = false;
};

// What start-up tells the person who started the service. The passwords are those generated or set in this
// start only; afterwards they exist only as digests.
struct SeedReport
{
    QString ownerEmail;
    QString salesmanEmail;
    QString masterEmail;
    QString demoPassword;
    QString masterPassword;
};

// Makes the master login and the demo company (owner, salesman, parties, items, a bank account) when they are
// missing, and applies passwords given as options.
SeedReport seedService(Store &store, const SeedOptions &options);

QString describeSeed(const SeedReport &report);

} // namespace orvane::devserver
