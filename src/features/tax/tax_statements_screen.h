#pragma once

#include "features/tax/tax_statements_cubit.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace orvane {

class ChallansCard;
class DeductorCard;
class FileDialogs;
class StatementCard;
class StateSwitcher;

// The page of the quarterly TDS/TCS statements: the period, the statement and its file, the quarter's
// challans, the deductor details and the annual GST return file.
class TaxStatementsScreen : public QWidget
{
    Q_OBJECT

public:
    TaxStatementsScreen(TaxStatementsRepository &repository, FileDialogs &dialogs,
                        TaxStatementsCubit::Today today = {}, QWidget *parent = nullptr);

    TaxStatementsCubit &cubit() const { return *m_cubit; }
    StateSwitcher *switcher() const { return m_switcher; }
    QRadioButton *tdsChoice() const { return m_tds; }
    QRadioButton *tcsChoice() const { return m_tcs; }
    QComboBox *yearChoice() const { return m_year; }
    QComboBox *quarterChoice() const { return m_quarter; }
    QPushButton *gstr9Button() const { return m_gstr9; }
    StatementCard *statementCard() const { return m_statement; }
    ChallansCard *challansCard() const { return m_challans; }
    DeductorCard *deductorCard() const;
    // Opens the add-challan dialog (the card's "Add Challan").
    void addChallan();
    // Opens the year choice of the annual return ("GSTR-9 file").
    void gstr9();

private:
    void build();
    void render();
    void downloadStatement();
    void keepFocusThroughAction(bool wasBusy, bool busy);

    BoundHolder<TaxStatementsCubit> m_cubit;
    FileDialogs *m_dialogs;
    TaxStatementsCubit::Today m_today;
    StateSwitcher *m_switcher;
    QPointer<QWidget> m_view;
    QRadioButton *m_tds = nullptr;
    QRadioButton *m_tcs = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_quarter = nullptr;
    QWidget *m_spinner = nullptr;
    QPushButton *m_gstr9 = nullptr;
    StatementCard *m_statement = nullptr;
    ChallansCard *m_challans = nullptr;
    QPointer<DeductorCard> m_deductor;
    QVBoxLayout *m_deductorSlot = nullptr;
    TaxStatementsState m_last;
    bool m_rendered = false;
    QPointer<QWidget> m_actionFocus; // focused when the running action began
    QString m_actionFocusName;
};

} // namespace orvane
