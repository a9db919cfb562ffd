#pragma once

#include "features/tally/tally_waiting_cubit.h"
#include "shared/bound_holder.h"

#include <QPushButton>

class QHBoxLayout;

namespace orvane {

class StatusBadge;

// What a linked company still has waiting to go into Tally, as two badges; pressing them opens the dialog
// "Not yet in Tally". Loads its entries as soon as it is made.
class TallyWaitingBadges : public QPushButton
{
    Q_OBJECT

public:
    TallyWaitingBadges(TallyRepository &repository, const QString &companyId, QWidget *parent = nullptr);

    TallyWaitingCubit &cubit() const { return *m_cubit; }
    // The badges' texts as shown, waiting first (tests).
    QStringList texts() const;
    void openDialog();

private:
    void render(const TallyWaitingState &state);

    BoundHolder<TallyWaitingCubit> m_cubit;
    StatusBadge *m_waiting;
    StatusBadge *m_refused;
};

} // namespace orvane
