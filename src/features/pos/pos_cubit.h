#pragma once

#include "core/state/cubit.h"
#include "features/pos/pos_state.h"
#include "shared/split_payment_edits.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>

#include <QCoroTask>

#include <functional>
#include <utility>

namespace orvane {

class CashBankRepository;
class ChangeBus;
class InvoicesRepository;
class ItemsRepository;

// The till's holder: the firm's items and bank accounts, the bill being rung up, and saving it as a cash
// sale that is kept on this device when the server cannot be reached. Reloads on item and account notices.
//
// One idempotency key per bill: the key is made at the bill's first save attempt and every retry of that
// bill goes out under it (also when the retry ends in the offline queue), so a bill whose answer was lost
// is not stored twice; a retry carries the number and date of the first attempt, since the server refuses a
// key sent again with another body. A new key is made only after the bill was saved or kept, or once its
// content changed.
// While a bill posts it stays as sent: its lines, customer and payment take no edit. An item scanned or a
// customer typed meanwhile is for the next customer: it is shown apart as the next bill's (`nextCart`,
// `nextCustomerName`) and starts the next bill once the bill is saved. A failure leaves the bill exactly as
// it was sent and the next bill apart: further scans go on to the next bill, while the customer field and
// the kept bill's own controls correct it; a kept bill emptied gives way to the next.
class PosCubit : public Cubit<PosState>, public SplitPaymentEdits<PosCubit, PosState>
{
    Q_OBJECT
    friend class SplitPaymentEdits<PosCubit, PosState>;

public:
    PosCubit(InvoicesRepository &invoices, ItemsRepository &items, CashBankRepository &cashBank,
             ChangeBus &bus, QObject *parent = nullptr);

    QCoro::Task<> load();
    void searchChanged(const QString &text);
    void add(const Item &item);
    void changeQty(const Item &item, int step);
    // The bill with `item` at `quantity` (a typed quantity), in one state: below 1 takes its line off.
    void setQty(const Item &item, int quantity);
    void clear();
    void customerNameChanged(const QString &text);
    QCoro::Task<> save(bool printAfterSave);

    // The first problem of the bill as it stands, or none.
    std::optional<QString> firstIssue() const;
    // The request body of the bill with `number`, dated `date` ("yyyy-MM-dd").
    QJsonObject body(const QString &number, const QString &date) const;
    // "POS bill 42 · 3 items · ₹ 1,250.00".
    QString label(const QString &number) const;
    // The idempotency key the next save attempt of the present bill goes out with (none before the first).
    const std::optional<QString> &billKey() const { return m_billKey; }

protected:
    void onClose() override;

private:
    // Makes `change` to the bill and emits it, forgetting the bill's key when its content changed; nothing
    // while a bill posts.
    void changeBill(std::function<void(PosState &)> change);
    // The present state with `error` cleared, to change and emit.
    PosState edited() const;
    // The split payment's edits are edits of the bill.
    void changePayment(std::function<void(PosState &)> change);
    int newPartKey();
    QCoro::Task<> warmNumber();

    InvoicesRepository *m_invoices;
    ItemsRepository *m_items;
    CashBankRepository *m_cashBank;
    QMetaObject::Connection m_subscription;
    int m_nextPartKey = 0;
    std::optional<QString> m_billKey;
    // The number and date the bill's key first went out with: a retry sends the same bill, so that the server
    // knows it as the one it may have stored. None until the first attempt, and again after a number clash.
    std::optional<std::pair<QString, QString>> m_billNumber;
};

} // namespace orvane
