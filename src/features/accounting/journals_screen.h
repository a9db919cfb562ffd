#pragma once

#include "core/list_cubit.h"
#include "data/models/accounting.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>

namespace orvane {

class AccountingRepository;
class CashBankRepository;
class ChangeBus;
class FileDialogs;
class RowsCard;
struct TableExport;

// "/journals": the journal entries, each opening in the journal entry dialog; adding, deleting and
// exporting them. The list follows the journals topic.
class JournalsScreen : public QWidget
{
    Q_OBJECT

public:
    JournalsScreen(AccountingRepository &accounting, CashBankRepository &cashBank, ChangeBus &bus,
                   FileDialogs &dialogs, std::function<QString()> firmName, QWidget *parent = nullptr);
    ~JournalsScreen() override;

    ListCubit<JournalEntry> &holder() const { return *m_cubit; }
    TableExport exportRows() const;
    void addEntry();
    void openEntry(const QString &id);
    void deleteEntry(const QString &id);

    // The row title: "Journal " and the number, then "  ·  " and the description when there is one.
    static QString titleOf(const JournalEntry &entry);

private:
    void renderRows(RowsCard *card, const ListState<JournalEntry> &state);
    QWidget *rowFor(const JournalEntry &entry, QWidget *existing);

    AccountingRepository *m_accounting;
    CashBankRepository *m_cashBank;
    BoundHolder<ListCubit<JournalEntry>> m_cubit;
};

} // namespace orvane
