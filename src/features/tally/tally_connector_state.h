#pragma once

#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"
#include "data/tally/tally_sync.h"
#include "features/tally/tally_connector_settings.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvane {

enum class TallyConnection {
    unknown, // not checked yet
    checking, // an announced check is running
    connected, // TallyPrime answered as running and listed its open companies
    notRunning, // TallyPrime did not answer as running, or listing its companies failed
};

// What the Tally connector knows and shows: its settings, TallyPrime's answer at the last check, the
// companies the server mirrors for this account and how the syncs on this PC went.
struct TallyConnectorState
{
    TallyConnectorSettings settings;
    TallyConnection connection = TallyConnection::unknown;
    std::optional<QString> version;
    QList<TallyCompanyInfo> tallyCompanies; // open in TallyPrime at the last check, in Tally's order
    QList<TallyCompany> linked; // the server's Tally companies for this account
    QMap<QString, TallySyncProgress> progress; // by company GUID; at most one entry
    QMap<QString, QString> errors; // by company GUID: why its last sync on this PC failed
    bool syncing = false; // a company sync runs
    bool pushing = false; // the outbox is being pushed into Tally: no sync starts until it ends
    std::optional<QString> error; // loading the linked companies or the last check of TallyPrime failed
    std::optional<QDateTime> lastAutoSync; // when the schedule last found a sync due
    bool loaded = false; // the linked companies were loaded, or failed to load, at least once
    bool elsewhere = false; // another connector on this PC holds the connector lock
    std::optional<QString> lockError; // the connector lock could not be checked: nothing syncs

    // The first linked company with this GUID, or null.
    const TallyCompany *linkedFor(const QString &guid) const;

    bool operator==(const TallyConnectorState &) const = default;
};

} // namespace orvane
