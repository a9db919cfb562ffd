#pragma once

#include "core/list_cubit.h"
#include "data/models/accounting.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class AccountingRepository;
class FileDialogs;
class RowsCard;
template<typename T>
class SubmitDialog;
struct TableExport;

// "/currencies": the foreign currencies sale documents can be printed in, each with the value of one unit in
// rupees; adding one, changing its rate, deleting and exporting. The list follows no topic: it reloads after
// its own changes.
class CurrenciesScreen : public QWidget
{
    Q_OBJECT

public:
    CurrenciesScreen(AccountingRepository &accounting, FileDialogs &dialogs,
                     std::function<QString()> firmName, QWidget *parent = nullptr);
    ~CurrenciesScreen() override;

    ListCubit<Currency> &holder() const { return *m_cubit; }
    TableExport exportRows() const;
    // The add (no currency) or change-rate dialog; the list reloads after it saves.
    SubmitDialog<QList<Currency>> *showCurrencyDialog(std::optional<Currency> currency);
    void deleteCurrency(const QString &id);

private:
    void renderRows(RowsCard *card, const ListState<Currency> &state);
    QWidget *rowFor(const Currency &currency, QWidget *existing);

    AccountingRepository *m_accounting;
    BoundHolder<ListCubit<Currency>> m_cubit;
};

} // namespace orvane
