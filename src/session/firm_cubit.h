#pragma once

#include "core/state/cubit.h"
#include "data/models/firm.h"

#include <QMetaObject>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class AuthBloc;
class ChangeBus;
class FirmRepository;

// The firm of the session's company, for the whole program: none while nobody is signed in and, after a
// change of company, until the new firm has loaded. Answers for a firm that is no longer current are
// dropped; a failed load keeps the last firm.
class FirmCubit : public Cubit<std::optional<Firm>>
{
    Q_OBJECT

public:
    FirmCubit(FirmRepository &repository, ChangeBus &bus, std::shared_ptr<AuthBloc> session,
              QObject *parent = nullptr);

    QCoro::Task<> load();

protected:
    void onClose() override;

private:
    void sessionChanged();

    FirmRepository *m_repository;
    std::shared_ptr<AuthBloc> m_session;
    QMetaObject::Connection m_busSub;
    QMetaObject::Connection m_authSub;
    std::optional<QString> m_firmId;
    quint64 m_request = 0;
};

// The current firm's settings, or every default when no firm is loaded or there is no holder.
FirmSettings settingsOf(const FirmCubit *firm);
// Reads the current firm's name each time it is called (empty while no firm is loaded or there is no
// holder), for the exports and printouts that show it.
std::function<QString()> firmNameReader(std::shared_ptr<FirmCubit> firm);

} // namespace orvane
