#pragma once

#include "shell/shared_dialogs.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace orvane {

class ApiClient;
class AuthBloc;
class AuthRepository;
class ChangeBus;
class Clipboard;
class FileDialogs;
class FirmCubit;
class KeyboardPrefsCubit;
class LocationRepository;
class PrefsStore;
class SecureStore;
class SyncCubit;
class TallyConnectorCubit;
class UrlOpener;
class ThemeCubit;
class LockCubit;

// What start-up hands every feature area: the client, the change bus, the device's preferences, the file
// dialogs and the session. An area keeps its own repositories and holders in one object of its own, made
// from this context the first time one of its pages is built and kept while the program runs.
class AppContext
{
public:
    struct Parts
    {
        ApiClient &client;
        ChangeBus &bus;
        PrefsStore &prefs;
        FileDialogs &dialogs;
        AuthRepository &auth; // the session's own
        std::shared_ptr<AuthBloc> session;
        std::shared_ptr<FirmCubit> firm;
        std::shared_ptr<SyncCubit> sync;
        // What the sign-in page says about this device, read when the page is built; none: nothing.
        std::function<QString()> signInNotice = {};
        std::shared_ptr<TallyConnectorCubit> tally = {}; // the one Tally connector; none in some tests
        // The device's secure store (remembered printer choices); none in rigs that do not need it.
        SecureStore *secrets = nullptr;
        // The signed-in user's keyboard preferences; none where the program runs without them.
        std::shared_ptr<KeyboardPrefsCubit> keyboard = {};
        // Records this device's position for a new sale invoice ("sale") or payment-in ("payment") saved
        // here, with its id, while location tracking is on; none in rigs without tracking.
        std::function<void(const QString &context, const QString &id)> recordSaved = {};
        // This device's positions and the team's (the tracking's own); none in rigs without it.
        LocationRepository *location = nullptr;
        // The system's link opener and clipboard; none: the real ones (tests give fakes).
        UrlOpener *links = nullptr;
        Clipboard *clipboard = nullptr;
        // The signed-in user's accent colour on this device; none where the program runs without it.
        std::shared_ptr<ThemeCubit> theme = {};
        // The app PIN lock of this device; none where the program runs without it.
        std::shared_ptr<LockCubit> lock = {};
    };

    explicit AppContext(Parts parts);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    ApiClient &client() const { return m_parts.client; }
    ChangeBus &bus() const { return m_parts.bus; }
    PrefsStore &prefs() const { return m_parts.prefs; }
    SecureStore *secrets() const { return m_parts.secrets; }
    FileDialogs &dialogs() const { return m_parts.dialogs; }
    AuthRepository &auth() const { return m_parts.auth; }
    const std::shared_ptr<AuthBloc> &session() const { return m_parts.session; }
    const std::shared_ptr<FirmCubit> &firm() const { return m_parts.firm; }
    const std::shared_ptr<SyncCubit> &sync() const { return m_parts.sync; }
    const std::shared_ptr<TallyConnectorCubit> &tally() const { return m_parts.tally; }
    const std::shared_ptr<KeyboardPrefsCubit> &keyboard() const { return m_parts.keyboard; }
    LocationRepository *location() const { return m_parts.location; }
    UrlOpener &links() const;
    Clipboard &clipboard() const;
    const std::shared_ptr<ThemeCubit> &theme() const { return m_parts.theme; }
    const std::shared_ptr<LockCubit> &lock() const { return m_parts.lock; }
    QString signInNotice() const { return m_parts.signInNotice ? m_parts.signInNotice() : QString(); }
    // Call after a new sale invoice or payment-in was saved: returns at once and never fails.
    void recordSaved(const QString &context, const QString &id) const
    {
        if (m_parts.recordSaved)
            m_parts.recordSaved(context, id);
    }

    // Dialogs owned by one area and opened from others (filled in at start-up).
    SharedDialogs &sharedDialogs() { return m_sharedDialogs; }
    const SharedDialogs &sharedDialogs() const { return m_sharedDialogs; }

    // The services of one area (`Area` is constructed from this context once).
    template<typename Area>
    Area &area()
    {
        std::shared_ptr<void> &slot = m_areas[std::type_index(typeid(Area))];
        if (!slot)
            slot = std::make_shared<Area>(*this);
        return *static_cast<Area *>(slot.get());
    }

private:
    Parts m_parts;
    SharedDialogs m_sharedDialogs;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_areas;
};

} // namespace orvane
