#pragma once

#include "core/change_bus.h"
#include "data/models/tax_statement.h"
#include "data/repositories/tax_statements_repository.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A file the holder fetched for the user to save (the annual return); the screen asks where.
struct PendingFile
{
    QString name;
    QByteArray bytes;
    int number = 0; // raised for every new file, so the same file fetched twice is offered twice

    bool operator==(const PendingFile &) const = default;
};

// The tax statements page: the chosen statement and quarter, what the server made of it, the quarter's
// challans and the deductor. `revision` rises with every message or error to show once.
struct TaxStatementsState
{
    QString form = QStringLiteral("140"); // "140" TDS, "143" TCS
    QString taxYear;
    QString quarter;
    LoadStatus status = LoadStatus::loading;
    std::optional<TaxStatement> statement;
    QList<TaxChallan> challans;
    Deductor deductor;
    TaxCodeTable tdsSections;
    TaxCodeTable tcsCodes;
    bool busy = false;
    std::optional<QString> message;
    std::optional<QString> error;
    int revision = 0;
    std::optional<PendingFile> pendingFile;

    QString kind() const
    {
        return form == QLatin1String("140") ? QStringLiteral("tds") : QStringLiteral("tcs");
    }

    bool operator==(const TaxStatementsState &) const = default;
};

} // namespace orvane
