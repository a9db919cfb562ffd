#pragma once

#include "shared/widget_forwards.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvane {

class AccountingRepository;
class CashBankRepository;
class DateField;
class FieldHighlight;
class JournalFormCubit;
class StateSwitcher;
struct JournalFormState;

// The journal entry dialog over its own holder: the number, date and narration, one row per line (account,
// debit, credit, remove), the totals and Save. It fills the window below 760 wide and is at most 820 wide
// otherwise; a click outside does not close it.
class JournalDialog : public QDialog
{
    Q_OBJECT

public:
    JournalDialog(std::shared_ptr<JournalFormCubit> cubit, QWidget *parent = nullptr);
    ~JournalDialog() override;

    JournalFormCubit &holder() const { return *m_cubit; }
    QPushButton *saveButton() const { return m_save; }
    QLineEdit *numberBox() const { return m_number; }
    QLineEdit *narrationBox() const { return m_narration; }
    DateField *dateField() const { return m_date; }
    QPushButton *addLineButton() const { return m_addLine; }
    QLabel *totalsLabel() const { return m_totals; }
    QLabel *differenceLabel() const { return m_difference; }
    QLabel *tipLabel() const { return m_tip; }
    // The widgets of the line shown `index`th (from 0), or null.
    QComboBox *accountBox(int index) const;
    QLineEdit *debitBox(int index) const;
    QLineEdit *creditBox(int index) const;
    QToolButton *removeButton(int index) const;
    FieldHighlight *highlightOf(const QString &key) const;

    // Escape, Cancel and the close button: a form changed since it loaded asks "Discard changes?" first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct LineRow
    {
        FieldHighlight *highlight = nullptr;
        QComboBox *account = nullptr;
        QLineEdit *debit = nullptr;
        QLineEdit *credit = nullptr;
        QToolButton *remove = nullptr;
        int rev = 0;
    };

    void render();
    // What the user can change, to tell an edited form from the loaded one.
    static QStringList entered(const JournalFormState &s);
    void buildForm(const JournalFormState &s);
    void renderForm(const JournalFormState &s);
    void renderLines(const JournalFormState &s);
    LineRow makeLine(int id);
    void fillAccounts(QComboBox *box, const JournalFormState &s, const std::optional<QString> &key);
    const LineRow *lineAt(int index) const;
    void fitToWindow();
    void addLineAndFocus();
    void removeFocusedLine();

    std::shared_ptr<JournalFormCubit> m_cubit;
    StateSwitcher *m_body;
    QPushButton *m_save;
    QPointer<QWidget> m_form;
    QScrollArea *m_scroll = nullptr;
    FieldHighlight *m_numberHighlight = nullptr;
    QLineEdit *m_number = nullptr;
    DateField *m_date = nullptr;
    QLineEdit *m_narration = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QHash<int, LineRow> m_lines;
    QList<int> m_lineOrder;
    QPushButton *m_addLine = nullptr;
    FieldHighlight *m_totalsHighlight = nullptr;
    QLabel *m_totals = nullptr;
    QLabel *m_difference = nullptr;
    QLabel *m_tip = nullptr;
    int m_formRev = -1;
    QStringList m_loaded; // `entered` of the form as loaded
    bool m_discarding = false;
    std::optional<int> m_status;
    QPointer<QWidget> m_watchedWindow;
};

// Opens the journal entry dialog over `parent` for a new entry (`entryId` none) or an existing one, with a
// holder made for this opening and loading at once. Returns the open dialog; it deletes itself when closed.
JournalDialog *showJournalForm(QWidget *parent, AccountingRepository &accounting,
                               CashBankRepository &cashBank, std::optional<QString> entryId);

} // namespace orvane
