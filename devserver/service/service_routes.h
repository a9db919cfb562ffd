/*
 * Declares the struct that owns one handler object for each API area, built together by the
 * constructor and destroyed together with it. The Store and TokenSigner come in by reference and
 * are not owned here.
 */
#pragma once

#include "http/service_limits.h"

#include <memory>

namespace orvane::devserver {

// Forward declarations are enough for unique_ptr members as long as the constructor and destructor
// are defined where these types are complete.
class AccountRoutes;
class BackupRoutes;
class CashBankRoutes;
class Collections;
class DashboardRoutes;
class ExpenseRoutes;
class GodownRoutes;
class ImportRoutes;
class IntegrationRoutes;
class ItemLotRoutes;
class JournalRoutes;
class LocationRoutes;
class PartyRoutes;
class PaymentRoutes;
class PlatformRoutes;
class ReportRoutes;
class SearchRoutes;
class StockRoutes;
class Store;
class TallyRoutes;
class TaxRoutes;
class TokenSigner;
class UtilitiesRoutes;

// The routes of every area of the API over one connection's store: what the rows of the route table
// (route_table.cpp) hand their requests to.
struct ServiceRoutes
{
    ServiceRoutes(Store &store, TokenSigner &signer, const ServiceLimits &limits);
    ~ServiceRoutes();
    // Declaring the copy operations, even as deleted, also suppresses the implicit moves, so a
    // ServiceRoutes stays where it was built.
    ServiceRoutes(const ServiceRoutes &) = delete;
    ServiceRoutes &operator=(const ServiceRoutes &) = delete;

    std::unique_ptr<AccountRoutes> accounts;
    std::unique_ptr<BackupRoutes> backups;
    std::unique_ptr<PlatformRoutes> platform;
    // Keep this above journals, expenses, parties, payments, imports and integrations: their
    // constructors receive a reference to it, and reverse destruction makes it outlive them.
    std::unique_ptr<Collections> collections;
    std::unique_ptr<SearchRoutes> search;
    std::unique_ptr<UtilitiesRoutes> utilities;
    std::unique_ptr<DashboardRoutes> dashboard;
    std::unique_ptr<StockRoutes> stock;
    std::unique_ptr<TallyRoutes> tally;
    std::unique_ptr<ItemLotRoutes> itemLots;
    std::unique_ptr<JournalRoutes> journals;
    std::unique_ptr<ExpenseRoutes> expenses;
    std::unique_ptr<GodownRoutes> godowns;
    std::unique_ptr<PartyRoutes> parties;
    std::unique_ptr<PaymentRoutes> payments;
    std::unique_ptr<ReportRoutes> reports;
    std::unique_ptr<TaxRoutes> tax;
    std::unique_ptr<CashBankRoutes> cashBank;
    std::unique_ptr<ImportRoutes> imports;
    std::unique_ptr<LocationRoutes> locations;
    std::unique_ptr<IntegrationRoutes> integrations;
};

} // namespace orvane::devserver
