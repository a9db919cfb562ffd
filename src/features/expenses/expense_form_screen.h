#pragma once

#include "shared/bound_holder.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QVBoxLayout;

namespace orvane {

class AttachmentsCubit;
class AttachmentsField;
class BankAccountField;
class CashBankRepository;
class ChangeBus;
class DateField;
class ExpenseFormCubit;
class SplitPartsEditor;
class ExpensesRepository;
class FieldHighlight;
class FileDialogs;
class FilesRepository;
class FirmRepository;
class StateSwitcher;
struct ExpenseFormState;
struct ExpenseLineDraft;

// The page on which one expense is entered or changed ("/expenses/new", "/expenses/:id/edit"): the
// category, number and date; the item lines with GST; the payment with its split parts, the supplier, the
// description and the bill; the totals; and the save buttons. Every value and figure comes from its
// ExpenseFormCubit; the page shows them and forwards what the user does.
class ExpenseFormScreen : public QWidget
{
    Q_OBJECT

public:
    struct Deps
    {
        ExpensesRepository &expenses;
        CashBankRepository &cashBank;
        ChangeBus &bus;
        FirmRepository *firm = nullptr;
        std::function<void()> close; // leaves the page (back, or to the expenses screen)
        // The bill attachments; without both the form has no attachment control.
        FilesRepository *files = nullptr;
        FileDialogs *fileDialogs = nullptr;
    };

    ExpenseFormScreen(Deps deps, std::optional<QString> categoryId, std::optional<QString> id,
                      QWidget *parent = nullptr);
    ~ExpenseFormScreen() override;

    ExpenseFormCubit &holder() const { return *m_cubit; }
    QComboBox *categoryBox() const { return m_category; }
    QLineEdit *numberBox() const { return m_number; }
    // The inputs of the line with `id`: "name", "qty", "price", "gst"; null when there is no such line.
    QWidget *lineInput(int id, const QString &which) const;
    QLabel *totalLabel() const { return m_total; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *saveAndNewButton() const { return m_saveNew; }
    QComboBox *paymentModeBox() const { return m_mode; }
    SplitPartsEditor *parts() const { return m_parts; }
    FieldHighlight *highlightOf(const QString &key) const;
    // Null when the page was made without files.
    AttachmentsCubit *attachments() const { return m_attachments.get(); }
    AttachmentsField *attachmentsField() const { return m_attachmentsField; }

    void save(bool andNew);
    // Adds a line and puts the focus in its name (the "ADD ROW" button and the add-row key).
    void addRow();
    void closePage();
    // Runs `then` at once when nothing typed would be lost, else only once the user chose "Discard".
    void leave(std::function<void()> then);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;

    void render(const ExpenseFormState &state);
    QWidget *buildForm();
    void renderCategories(const ExpenseFormState &state);
    void renderLines(const ExpenseFormState &state, bool retype);
    void renderTotals(const ExpenseFormState &state);
    void renderIssue(const ExpenseFormState &state);
    void orderTabs();
    void reactToSubmit(const ExpenseFormState &state);
    Row *makeRow(const ExpenseLineDraft &line);
    void fillRow(Row &row, const ExpenseLineDraft &line);
    void categoryPicked(int index);

    Deps m_deps;
    std::optional<QString> m_id;
    BoundHolder<ExpenseFormCubit> m_cubit;
    std::shared_ptr<AttachmentsCubit> m_attachments;
    AttachmentsField *m_attachmentsField = nullptr;
    StateSwitcher *m_switcher;
    QWidget *m_bottomBar = nullptr;
    QPointer<QWidget> m_form;
    bool m_wide = true;
    bool m_rendering = false;
    bool m_leaving = false; // saved with a plain save: the page closes once the bills are linked
    int m_formRev = -1;
    int m_lastSubmit = -1;
    QString m_categorySignature;

    QComboBox *m_category = nullptr;
    QLineEdit *m_number = nullptr;
    DateField *m_date = nullptr;
    QWidget *m_priceModeLine = nullptr;
    QComboBox *m_priceMode = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_gstHeading = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QHash<int, Row *> m_rows;
    QList<int> m_rowOrder;
    QStandardItemModel *m_suggestions = nullptr;
    QString m_suggestionsSignature;
    bool m_rowsGst = false;
    QLabel *m_linesTotal = nullptr;
    QPushButton *m_addRow = nullptr;
    QComboBox *m_mode = nullptr;
    BankAccountField *m_bank = nullptr;
    SplitPartsEditor *m_parts = nullptr;
    QWidget *m_supplier = nullptr;
    QLineEdit *m_gstin = nullptr;
    QComboBox *m_state = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QWidget *m_beforeTax = nullptr;
    QLabel *m_beforeTaxValue = nullptr;
    std::pair<QLabel *, QLabel *> m_taxRows[3] {}; // CGST, SGST, IGST: name and amount
    QCheckBox *m_roundOff = nullptr;
    QLabel *m_roundOffValue = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_saveNew = nullptr;
    QList<FieldHighlight *> m_highlights;
};

} // namespace orvane
