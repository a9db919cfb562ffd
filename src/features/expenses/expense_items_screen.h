#pragma once

#include "core/list_cubit.h"
#include "data/models/expense.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace orvane {

class ChangeBus;
class ExpensesRepository;
class FileDialogs;
class RowsCard;

// "/expense-items": the things the firm pays for again and again, with what was spent on each, and the
// dialog that adds or edits one. The list reloads on every expenses notice.
class ExpenseItemsScreen : public QWidget
{
    Q_OBJECT

public:
    ExpenseItemsScreen(ExpensesRepository &repository, ChangeBus &bus, FileDialogs &dialogs,
                       std::function<QString()> firmName, std::function<bool()> firmGst,
                       QWidget *parent = nullptr);
    ~ExpenseItemsScreen() override;

    ListCubit<ExpenseItemDef> &holder() const { return *m_cubit; }

    // "Usual price ₹ 100.00 · GST 18% · HSN/SAC 2710": only the parts that apply.
    static QString detailsOf(const ExpenseItemDef &item);

    void addItem();
    void editItem(const ExpenseItemDef &item);
    void deleteItem(const ExpenseItemDef &item);

private:
    void renderRows(RowsCard *card, const ListState<ExpenseItemDef> &state);
    QWidget *rowFor(const ExpenseItemDef &item, QWidget *existing);

    ExpensesRepository *m_repository;
    std::function<bool()> m_firmGst;
    std::shared_ptr<ListCubit<ExpenseItemDef>> m_cubit;
};

} // namespace orvane
