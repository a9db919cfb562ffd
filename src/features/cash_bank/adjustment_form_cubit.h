#pragma once

#include "core/state/cubit.h"
#include "features/cash_bank/adjustment_form_state.h"

#include <QJsonObject>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace orvane {

class CashBankRepository;

// Creates or edits one fund adjustment. The offered kinds are fixed for the dialog's life; the first is
// chosen until the caller or the user picks another.
class AdjustmentFormCubit : public Cubit<AdjustmentFormState>
{
    Q_OBJECT

public:
    AdjustmentFormCubit(CashBankRepository &repository, QStringList kinds,
                        std::optional<QString> bankAccountId = std::nullopt,
                        std::optional<QString> editId = std::nullopt, QString today = {});

    const QStringList &kinds() const { return m_kinds; }
    const std::optional<QString> &editId() const { return m_editId; }

    // The accounts, and for an edit the stored adjustment.
    QCoro::Task<> load();
    void kindChanged(const QString &kind);
    void dateChanged(const QString &date);
    void bankAccountChanged(const std::optional<QString> &id);
    void toBankAccountChanged(const std::optional<QString> &id);
    // Checks the accounts the kind needs, then creates or updates. Ignored while a save runs.
    QCoro::Task<> submit(double amount, QString description);

    // The first account check that fails, or none.
    static std::optional<QString> accountProblem(const AdjustmentFormState &state);
    // The request body: all six keys, the accounts only where the kind needs them.
    static QJsonObject body(const AdjustmentFormState &state, double amount, const QString &description);
    // "Edit <label>" when editing, else "Adjust Cash" for the cash-only offer, else the transfer title.
    static QString title(const QStringList &kinds, bool editing, const QString &kind);
    // Whether the offered kinds are the cash kinds alone (the dialog shows a two-part toggle then).
    static bool cashOnly(const QStringList &kinds);

private:
    void fail(const QString &message, bool submitting);

    CashBankRepository *m_repository;
    QStringList m_kinds;
    std::optional<QString> m_editId;
};

} // namespace orvane
