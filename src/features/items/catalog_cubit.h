#pragma once

#include "core/state/cubit.h"
#include "features/items/catalog_state.h"

#include <QCoroTask>

namespace orvane {

class ChangeBus;
class ItemsRepository;

// The current firm's categories and units for every screen that offers or lists them. One per signed-in
// firm (the shell's firm holders); reloads on every catalog or items notice. Loads are not serialised: each
// publishes its answer when it arrives, and a load in progress publishes no loading state.
class CatalogCubit : public Cubit<CatalogState>
{
public:
    CatalogCubit(ItemsRepository &repository, ChangeBus &bus);

    // Asks for both lists at the same time; success when both answer, otherwise failure with the lists
    // held before and the message.
    QCoro::Task<> load();

    // The unit of `shortName`, if the catalog holds it.
    std::optional<Unit> unitByShortName(const QString &shortName) const;

protected:
    void onClose() override;

private:
    ItemsRepository *m_repository;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
