#pragma once

#include "core/list_cubit.h"
#include "data/models/party.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class ChangeBus;
class FileDialogs;
class PartiesRepository;
class RowsCard;
struct TableExport;

// The party groups ("/party-groups"): named sets of parties with their party counts; adding, renaming,
// deleting and exporting them. The list reloads whenever parties change.
class PartyGroupsScreen : public QWidget
{
    Q_OBJECT

public:
    PartyGroupsScreen(PartiesRepository &parties, ChangeBus &bus, FileDialogs &dialogs,
                      std::function<QString()> firmName, QWidget *parent = nullptr);
    ~PartyGroupsScreen() override;

    ListCubit<PartyGroup> &holder() const { return *m_cubit; }

    // The group dialog: a new group (none) or renaming `group`.
    void showGroupDialog(const std::optional<PartyGroup> &group);
    void askDelete(const PartyGroup &group);
    TableExport exportRows() const;

    // "1 party", "0 parties", "3 parties".
    static QString countText(qint64 count);

private:
    void renderRows(RowsCard *card, const ListState<PartyGroup> &state);
    QWidget *rowFor(const PartyGroup &group, QWidget *existing);

    PartiesRepository *m_parties;
    BoundHolder<ListCubit<PartyGroup>> m_cubit;
};

} // namespace orvane
