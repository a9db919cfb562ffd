#pragma once

#include "core/state/cubit.h"
#include "features/settings/settings_state.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

class FirmRepository;

// Loads the firm's preferences once, keeps the editable draft beside the saved copy, and sends the whole
// settings object back in one request on save.
//
// Changes made while a save is out are kept: the updaters given to `change` meanwhile are applied again to
// the server's answer, so the draft stays dirty with them. A save asked for while one is out waits for it
// and goes once it has succeeded.
class SettingsCubit : public Cubit<SettingsState>
{
    Q_OBJECT

public:
    using Updater = std::function<FirmSettings(const FirmSettings &)>;

    explicit SettingsCubit(FirmRepository &repository, QObject *parent = nullptr);

    QCoro::Task<> load();
    // Applies `updater` to the draft.
    void change(Updater updater);
    // Puts the saved copy back into the draft and renews the text boxes; after a save whose answer never came
    // (which the server may have stored), reads the settings again.
    void discard();
    // Sends the draft when it differs from the saved copy.
    QCoro::Task<> save();

    bool dirty() const { return state().dirty(); }

private:
    // Reads the settings the server holds into the saved copy, and into the draft while it is unchanged.
    QCoro::Task<> reread();

    FirmRepository *m_repository;
    // While a save is out: the changes made since it started, to apply to its answer.
    std::optional<QList<Updater>> m_changesDuringSave;
    bool m_saveAgain = false;
    // A save failed without a refusal: the server may hold it, so the saved copy may be out of date.
    bool m_savedCopyInDoubt = false;
};

} // namespace orvane
