#pragma once

#include "core/list_cubit.h"
#include "data/models/stock.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace orvane {

class ChangeBus;
class FileDialogs;
class FirmCubit;
class ItemsRepository;
class RowsCard;
struct TableExport;

// "/godowns": the stores with their item counts and stock values, what one holds, adding, renaming and
// deleting stores, and moving stock between them. Reloads on every items notice.
class GodownsScreen : public QWidget
{
    Q_OBJECT

public:
    GodownsScreen(ItemsRepository &repository, ChangeBus &bus, FileDialogs &dialogs,
                  std::shared_ptr<FirmCubit> firm, QWidget *parent = nullptr);
    ~GodownsScreen() override;

    ListCubit<Godown> &holder() const { return *m_cubit; }
    QPushButton *transferButton() const { return m_transfer; }
    QPushButton *addButton() const { return m_add; }
    TableExport exportRows() const;

    void showGodownDialog(const std::optional<Godown> &godown);
    void showStoreStock(const Godown &godown);
    void deleteGodown(const Godown &godown);
    void transfer();

private:
    void render();
    void renderRows(RowsCard *card, const ListState<Godown> &state);
    QWidget *rowFor(const Godown &godown);

    ItemsRepository *m_repository;
    FileDialogs *m_dialogs;
    BoundHolder<ListCubit<Godown>> m_cubit;
    QPushButton *m_transfer;
    QPushButton *m_add;
};

} // namespace orvane
