#pragma once

#include "core/state/cubit.h"
#include "data/models/payment_kind.h"
#include "features/payments/payment_body.h"
#include "features/payments/payment_form_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <optional>

namespace orvane {

class AccountingRepository;
class CashBankRepository;
class InvoicesRepository;
class PartiesRepository;
class PaymentsRepository;

// Records a new payment of one kind or edits a stored one: party, modes and split parts, currency and rate,
// and the amounts set against the party's open documents. Without an accounting repository no currencies
// are offered; without an invoices repository there are no link rows and no allocations are sent.
class PaymentFormCubit : public Cubit<PaymentFormState>
{
    Q_OBJECT

public:
    PaymentFormCubit(PaymentsRepository &payments, PartiesRepository &parties, CashBankRepository &cashBank,
                     PaymentKind kind, AccountingRepository *accounting = nullptr,
                     InvoicesRepository *invoices = nullptr, std::optional<QString> partyId = std::nullopt,
                     std::optional<Payment> payment = std::nullopt, QString today = {});

    const PaymentKind &kind() const { return m_kind; }
    const std::optional<Payment> &editing() const { return m_payment; }

    // Parties, accounts, the receipt number, currencies, the edited split and the link rows.
    QCoro::Task<> load();
    QCoro::Task<> partySelected(Party party);
    void partyTextChanged(const QString &text);
    void paymentModeChanged(const QString &mode);
    void bankAccountChanged(const std::optional<QString> &id);
    void dateChanged(const QString &date);
    QCoro::Task<> currencyChanged(std::optional<QString> code);
    void exchangeRateChanged(const QString &text);
    void addPart();
    void removePart(int key);
    void partModeChanged(int key, const QString &mode);
    void partBankAccountChanged(int key, const std::optional<QString> &id);
    void partAmountChanged(int key, const QString &text);
    void linkAmountChanged(const QString &invoiceId, const QString &text);
    // Settles the rows oldest first with `amount`; rows after the money runs out are emptied.
    void autoLink(double amount);
    void clearLinks();
    // Runs the checks in order; the first that fails becomes the error and nothing is sent.
    QCoro::Task<> save(PaymentTexts texts);

    // The first failing check, or none. `amount` is read with the money rounding rule first.
    std::optional<QString> problem(double amount) const;
    // The link rows' own problem (bad entry, more than unpaid, more than the payment), or none; amounts
    // are shown in the payment's currency.
    static std::optional<QString> linkProblem(const QList<LinkRow> &links, double amount,
                                              const QString &symbol);

private:
    QCoro::Task<QList<LinkRow>> buildLinks(std::optional<QString> partyId,
                                           std::optional<QString> currencyCode);
    QCoro::Task<> reloadLinks();
    void replacePart(int key, const std::function<PartDraft(const PartDraft &)> &change);
    void fail(const QString &message, bool submitting);

    PaymentsRepository *m_payments;
    PartiesRepository *m_parties;
    CashBankRepository *m_cashBank;
    PaymentKind m_kind;
    AccountingRepository *m_accounting;
    InvoicesRepository *m_invoices;
    std::optional<Payment> m_payment;
    int m_counter = 0;
};

} // namespace orvane
