#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

class InvoiceFormCubit;
class SeededLineEdit;
class SuggestionField;
struct InvoiceFormState;

// Who the document is for or from: the party picker with its balance line and credit warning, the phone,
// "Add Party" and the addresses. Shows the holder's state and hands each change to it.
class InvoicePartySection : public QWidget
{
    Q_OBJECT

public:
    InvoicePartySection(InvoiceFormCubit &cubit, std::function<void()> addParty, QWidget *parent = nullptr);

    void render(const InvoiceFormState &state);

    SuggestionField *partyField() const { return m_party; }
    QLabel *balanceLine() const { return m_balance; }
    QLabel *warningLine() const { return m_warning; }
    SeededLineEdit *phone() const { return m_phone; }
    QPushButton *addPartyButton() const { return m_addParty; }
    QWidget *billingBox() const { return m_billingBox; }
    QWidget *shippingBox() const { return m_shippingBox; }
    QPlainTextEdit *billing() const { return m_billing; }
    QPlainTextEdit *shipping() const { return m_shipping; }

private:
    InvoiceFormCubit &m_cubit;
    SuggestionField *m_party;
    QLabel *m_balance;
    QLabel *m_warning;
    SeededLineEdit *m_phone;
    QPushButton *m_addParty;
    QWidget *m_billingBox;
    QWidget *m_shippingBox;
    QPlainTextEdit *m_billing;
    QPlainTextEdit *m_shipping;
    QString m_partyIdentity;
    QString m_addressIdentity;
};

} // namespace orvane
