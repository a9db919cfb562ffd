#pragma once

#include "core/state/cubit.h"
#include "features/utilities/verify_state.h"

#include <QCoroTask>

namespace orvane {

class UtilitiesRepository;

// Runs the server's checks of the firm's figures and has it repair what it can.
class VerifyCubit : public Cubit<VerifyState>
{
    Q_OBJECT

public:
    explicit VerifyCubit(UtilitiesRepository &repository);

    QCoro::Task<> check();
    // Ignored while a repair runs.
    QCoro::Task<> fix();

private:
    UtilitiesRepository *m_repository;
};

} // namespace orvane
