#pragma once

#include "data/models/firm_settings.h"
#include "features/parties/party_fields.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace orvane {

class DiscardGuard;
class AccountingRepository;
class AuthRepository;
class DateField;
class FieldValidator;
class FirmCubit;
class InlineSpinner;
class PartiesRepository;
class PartyFormCubit;

// What the party dialog needs from the application. `accounting` and `auth` may be null (their choices are
// then left out); `firm` gives the settings read when the dialog opens (all defaults without a firm).
struct PartyDialogServices
{
    PartiesRepository &parties;
    AccountingRepository *accounting = nullptr;
    AuthRepository *auth = nullptr;
    std::shared_ptr<FirmCubit> firm;
};

// Adds a customer or supplier, or edits or deletes one. The dialog owns the text boxes and the tabs; every
// other choice, the choice lists, the save and the delete live in its PartyFormCubit, which it closes when
// it goes.
class PartyFormDialog : public QDialog
{
    Q_OBJECT

public:
    PartyFormDialog(std::shared_ptr<PartyFormCubit> cubit, FirmSettings settings, QWidget *parent = nullptr);
    ~PartyFormDialog() override;

    // Escape, Cancel or closing a form whose boxes were changed asks "Discard changes?" first.
    void reject() override;

    PartyFormCubit &holder() const { return *m_cubit; }

    // "Save" / "Update" (`andNew` false) and "Save & New" (true).
    void save(bool andNew);
    // "Delete": asks first.
    void askDelete();

    // The boxes as the save sends them (after the checks passed).
    QJsonObject fieldMap() const;

    // A new party starts from what `draft` holds: its name, phone and addresses (as typed on a document
    // before the party was added). Typing after this is what counts as a change.
    void startFrom(const Party &draft);

    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *mainButton() const { return m_main; }
    QPushButton *secondButton() const { return m_second; }
    // Name and value boxes of custom-field slot `index` (0 to 3).
    QLineEdit *slotName(int index) const { return m_slotNames.at(index); }
    QLineEdit *slotValue(int index) const { return m_slotValues.at(index); }

private:
    QWidget *buildGstTab();
    QWidget *buildCreditTab();
    QWidget *buildFieldsTab();
    void fill(const std::optional<Party> &party);
    void render();
    void onStatusChanged();
    void rebuildChoices();
    QList<CustomFieldEntry> slotEntries() const;

    std::shared_ptr<PartyFormCubit> m_cubit;
    DiscardGuard *m_discardGuard = nullptr;
    FirmSettings m_settings;
    bool m_editing;
    bool m_stacked; // narrow window: the fields of a row stand one under the other
    int m_lastStatus = 0;

    QLineEdit *m_name;
    QLineEdit *m_gstin;
    QLineEdit *m_phone;
    QTabWidget *m_tabs = nullptr;

    QComboBox *m_gstType = nullptr;
    QComboBox *m_state = nullptr;
    QLineEdit *m_email = nullptr;
    QPlainTextEdit *m_billing = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_pincode = nullptr;
    QWidget *m_shippingColumn = nullptr;
    QWidget *m_shippingBox = nullptr;
    QPlainTextEdit *m_shipping = nullptr;
    QPushButton *m_enableShipping = nullptr;

    QLineEdit *m_pan = nullptr;
    QLineEdit *m_tds = nullptr;
    QLineEdit *m_tcs = nullptr;
    QLineEdit *m_opening = nullptr;
    DateField *m_asOf = nullptr;
    QPushButton *m_toReceive = nullptr;
    QPushButton *m_toPay = nullptr;
    QPushButton *m_noLimit = nullptr;
    QPushButton *m_customLimit = nullptr;
    QWidget *m_limitBox = nullptr;
    QLineEdit *m_limit = nullptr;
    QWidget *m_more = nullptr;
    QWidget *m_groupBox = nullptr;
    QComboBox *m_group = nullptr;
    QWidget *m_salesmanBox = nullptr;
    QComboBox *m_salesman = nullptr;
    QWidget *m_currencyBox = nullptr;
    QComboBox *m_currency = nullptr;
    QLineEdit *m_loyalty = nullptr;

    QList<QLineEdit *> m_slotNames;
    QList<QLineEdit *> m_slotValues;
    QList<CustomFieldEntry> m_hiddenEntries; // entries beyond the slots, sent back as they were
    QList<bool> m_slotDefined;
    QHash<QString, FieldValidator *> m_checks;
    QWidget *m_form = nullptr;

    QPushButton *m_delete = nullptr;
    QPushButton *m_second = nullptr; // "Save & New" or "Delete"
    QPushButton *m_main = nullptr; // "Save" or "Update"
    InlineSpinner *m_spinner = nullptr;
    QString m_mainText;
};

// Opens the party dialog over `parent` for `party` (none: a new party; one without an id: a new party that
// starts from its name, phone and addresses), window-modal, and returns it; a click outside does not close
// it, and it deletes itself once closed (no nested event loop runs meanwhile). A new or changed party reaches
// the caller through the parties topic, and `onSaved` (when given) gets the stored party after each save.
PartyFormDialog *showPartyForm(QWidget *parent, PartyDialogServices services,
                               std::optional<Party> party = std::nullopt,
                               std::function<void(const Party &)> onSaved = {});

} // namespace orvane
