#pragma once

#include "shared/bound_holder.h"
#include "shared/form_dialog.h"

#include <QStringList>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class AdjustmentFormCubit;
class CashBankRepository;
class DateField;
struct AdjustmentFormState;

struct AdjustmentDialogOptions
{
    std::optional<QString> bankAccountId; // the account chosen at first
    std::optional<QString> editId; // the adjustment to edit; none adds one
    std::optional<QString> initialKind; // chosen before the load ends
};

// Creates or edits one fund adjustment offering `kinds` (wire names, in order).
class AdjustmentDialog : public FormDialog
{
    Q_OBJECT

public:
    AdjustmentDialog(CashBankRepository &repository, QStringList kinds, AdjustmentDialogOptions options,
                     QWidget *parent = nullptr);
    ~AdjustmentDialog() override;

    AdjustmentFormCubit &holder() const { return *m_cubit; }
    QComboBox *kindBox() const { return m_kindBox; }
    QPushButton *kindButton(int index) const;
    QComboBox *accountBox() const { return m_account; }
    QComboBox *toAccountBox() const { return m_toAccount; }
    QLineEdit *amountBox() const { return m_amount; }
    QLineEdit *descriptionBox() const { return m_description; }

    void save();

private:
    void render(const AdjustmentFormState &state);
    void fillAccounts(QComboBox *box, QLabel *caption, const QString &label,
                      const std::optional<QString> &chosen, const AdjustmentFormState &state);

    BoundHolder<AdjustmentFormCubit> m_cubit;
    QComboBox *m_kindBox = nullptr;
    QButtonGroup *m_kindButtons = nullptr;
    QWidget *m_accountRow;
    QLabel *m_accountCaption;
    QComboBox *m_account;
    QWidget *m_toAccountRow;
    QLabel *m_toAccountCaption;
    QComboBox *m_toAccount;
    QLineEdit *m_amount;
    DateField *m_date;
    QLineEdit *m_description;
    bool m_filledFromLoad = false;
    int m_lastErrorRev = 0;
    bool m_rendering = false;
};

// Opens the dialog over `context` (a click outside it closes it). Its holder loads the accounts (and the
// adjustment when editing) while it shows; the initial kind is applied before the load ends.
AdjustmentDialog *showAdjustmentDialog(QWidget *context, CashBankRepository &repository, QStringList kinds,
                                       AdjustmentDialogOptions options = {});

} // namespace orvane
