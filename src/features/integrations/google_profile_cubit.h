#pragma once

#include "core/state/cubit.h"
#include "features/integrations/google_profile_state.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace orvane {

class IntegrationsRepository;

// The firm's Google listing through the server: whether an account is connected, which listing is
// managed, its details, posts and reviews. One action at a time.
class GoogleProfileCubit : public Cubit<GoogleProfileState>
{
public:
    explicit GoogleProfileCubit(IntegrationsRepository &repository);

    IntegrationsRepository &repository() const { return *m_repository; }

    // Reads where the listing stands; the page shown stays until the answer.
    QCoro::Task<> load();
    QCoro::Task<> choose(GoogleLocation location);
    QCoro::Task<> saveProfile(QString description, QString website);
    // True when the post was accepted (its fields may be emptied then).
    QCoro::Task<bool> post(QString summary, QString learnMoreUrl);
    QCoro::Task<> reply(QString reviewId, QString comment);
    QCoro::Task<> disconnect();

private:
    // Runs one action; with `reload` the page is read again afterwards and no message is shown.
    QCoro::Task<bool> act(std::function<QCoro::Task<>()> action, QString done, bool reload);

    // The profile save and the reply, which put their answers into the state while still busy.
    static QCoro::Task<> saveAndKeep(IntegrationsRepository *repository, QPointer<GoogleProfileCubit> guard,
                                     QString description, QString website);
    static QCoro::Task<> replyAndReload(IntegrationsRepository *repository,
                                        QPointer<GoogleProfileCubit> guard, QString reviewId,
                                        QString comment);

    IntegrationsRepository *m_repository;
};

} // namespace orvane
