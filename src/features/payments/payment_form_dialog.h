#pragma once

#include "data/models/payment.h"
#include "data/models/payment_kind.h"
#include "features/payments/payment_form_deps.h"
#include "shared/bound_holder.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class DiscardGuard;
class HeldKeys;
class AttachmentsCubit;
class AttachmentsField;
class BankAccountField;
class DateField;
class PaymentFormCubit;
class SplitPartsEditor;
class SuggestionField;
struct PaymentFormState;

// Records or edits one payment-in or payment-out over a PaymentFormCubit. Split rows (the shared editor) are
// kept by their part key and the link boxes are rebuilt only when the rows are replaced as a whole, so typed
// text survives.
class PaymentFormDialog : public QDialog
{
    Q_OBJECT

public:
    PaymentFormDialog(PaymentFormDeps deps, PaymentKind kind, std::optional<QString> partyId,
                      std::optional<Payment> payment, QWidget *parent = nullptr);
    ~PaymentFormDialog() override;

    // Escape, Cancel or closing a form whose boxes were changed asks "Discard changes?" first.
    void reject() override;

    PaymentFormCubit &cubit() const { return *m_cubit; }
    // The stored payment once a save succeeded.
    const std::optional<Payment> &saved() const { return m_saved; }

    QLineEdit *partyBox() const { return m_party; }
    SuggestionField *partyField() const { return m_partyField; }
    QLineEdit *amountBox() const { return m_amount; }
    QLineEdit *receiptBox() const { return m_receipt; }
    QPushButton *saveButton() const { return m_save; }
    // The amount box of the link row for `invoiceId`, or null.
    QLineEdit *linkBox(const QString &invoiceId) const;
    QLabel *linkFooter() const { return m_linkFooter; }
    // Null when the dialog was made without files.
    AttachmentsField *attachmentsField() const { return m_attachmentsField; }
    AttachmentsCubit *attachments() const { return m_attachments.get(); }
    SplitPartsEditor *splitPartsEditor() const { return m_parts; }

private:
    void render(const PaymentFormState &s);
    void renderLinks(const PaymentFormState &s);
    void updateLinkFooter();
    void updateFirstShare();
    void save();
    void growToContent();

    BoundHolder<PaymentFormCubit> m_cubit;
    DiscardGuard *m_discardGuard = nullptr;
    PaymentKind m_kind;
    bool m_editing = false;
    std::function<void(const QString &, const QString &)> m_recordSaved;
    bool m_rendering = false;
    int m_lastErrorRev = 0;
    int m_shownLinksRev = -1;
    QStringList m_shownLinkIds; // the documents of the link rows shown, in order
    bool m_fitted = false; // the dialog was fitted to the loaded form once
    std::optional<Payment> m_saved;

    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QPointer<HeldKeys> m_earlyKeys; // what is typed while the form loads, for its first box
    QWidget *m_errorPage = nullptr;
    QWidget *m_form = nullptr;
    QScrollArea *m_scroll = nullptr;
    SuggestionField *m_partyField = nullptr;
    QLineEdit *m_party = nullptr; // its box
    QLabel *m_balance = nullptr;
    QComboBox *m_mode = nullptr;
    BankAccountField *m_bank = nullptr;
    SplitPartsEditor *m_parts = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_receipt = nullptr;
    DateField *m_date = nullptr;
    QWidget *m_currencyRow = nullptr;
    QComboBox *m_currency = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLineEdit *m_rate = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    QWidget *m_linkPanel = nullptr;
    QPushButton *m_autoLink = nullptr;
    QPushButton *m_clearLinks = nullptr;
    QGridLayout *m_linkGrid = nullptr;
    QLabel *m_linkFooter = nullptr;
    QPushButton *m_save = nullptr;
    std::shared_ptr<AttachmentsCubit> m_attachments;
    AttachmentsField *m_attachmentsField = nullptr;
};

// Opens the payment dialog over `context`: a new payment of `kind` (for `partyId` when given) or `payment`
// to edit. `onSaved` gets the stored payment after a successful save.
PaymentFormDialog *showPaymentForm(QWidget *context, PaymentFormDeps deps, const PaymentKind &kind,
                                   std::optional<QString> partyId = std::nullopt,
                                   std::optional<Payment> payment = std::nullopt,
                                   std::function<void(const Payment &)> onSaved = {});

} // namespace orvane
