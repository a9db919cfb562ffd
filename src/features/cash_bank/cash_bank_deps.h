#pragma once

#include "features/cash_bank/money_txn_links.h"

#include <QString>

#include <functional>

namespace orvane {

class CashBankRepository;
class ChangeBus;
class FileDialogs;

// What the area's screens are built over.
struct CashBankDeps
{
    CashBankRepository &cashBank;
    ChangeBus &bus;
    FileDialogs &dialogs;
    std::function<QString()> firmName;
    MoneyTxnLinks links;
};

} // namespace orvane
