#pragma once

#include "core/state/cubit.h"
#include "features/parties/party_form_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <optional>

namespace orvane {

class AccountingRepository;
class AuthRepository;
class PartiesRepository;

// The holder of the add or edit party dialog: the choice lists, every choice that is not a text box, the
// save request built from the dialog's boxes and these choices, and deleting the party.
class PartyFormCubit : public Cubit<PartyFormState>
{
    Q_OBJECT

public:
    // `accounting` and `auth` may be null: their choice lists then stay empty. `today` is the date a new
    // opening balance starts with ("yyyy-MM-dd"); empty: today on this device.
    PartyFormCubit(PartiesRepository &parties, std::optional<Party> party, AccountingRepository *accounting,
                   AuthRepository *auth, QString today = {}, QObject *parent = nullptr);

    const std::optional<Party> &party() const { return m_party; }

    // Fetches groups, salesmen and currencies together; a list that fails stays empty.
    QCoro::Task<> load();

    void gstTypeChanged(QString type);
    void stateChanged(std::optional<QString> code);
    void shippingToggled(bool on);
    void balanceDirectionChanged(bool toReceive);
    void asOfChanged(QString isoDate);
    void creditLimitToggled(bool on);
    void groupChanged(std::optional<QString> id);
    void salesmanChanged(std::optional<QString> id);
    void currencyChanged(std::optional<QString> code);
    // A complete, valid GSTIN of state `code` was typed: sets the state, and "regular" for an
    // unregistered party.
    void gstinRecognised(QString code);

    // Sends the party. `fields` holds the boxes as the dialog read them, "openingAmount" and
    // "creditLimitAmount" as numbers or null among them. Ignored while a save runs.
    QCoro::Task<> save(QJsonObject fields, bool saveAndNew);
    QCoro::Task<> remove();

    // The request body for `fields` under `state` (see save).
    static QJsonObject body(QJsonObject fields, const PartyFormState &state);

private:
    template<typename F>
    void change(F edit);

    PartiesRepository *m_parties;
    std::optional<Party> m_party;
    AccountingRepository *m_accounting;
    AuthRepository *m_auth;
    QString m_today;
};

} // namespace orvane
