#pragma once

#include <QScrollArea>

#include <functional>

class QBoxLayout;

namespace orvane {

class FieldHighlight;
class InvoiceDetailsSection;
class InvoiceFormCubit;
class InvoiceFormFocus;
class InvoiceLineCard;
class InvoicePartySection;
class InvoicePaymentSection;
class InvoiceTotalsSection;
class KeyboardPrefsCubit;
struct InvoiceFormState;

// The editor's scrolling body for one form revision: the party and details card, the line card, and the
// payment and totals card, each section a numbered focus section with its highlight. Side by side when
// the window is at least 900 pixels wide, stacked below that; the focus order stays the same.
class InvoiceFormBody : public QScrollArea
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<void()> addParty;
        std::function<void()> addBankAccount; // none: no account is added from the editor
        std::function<void(const QString &)> showError;
        QWidget *attachments = nullptr; // taken over by the payment section
    };

    InvoiceFormBody(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, KeyboardPrefsCubit *prefs, Hooks hooks,
                    QWidget *parent = nullptr);

    static constexpr int wideFrom = 900;

    void render(const InvoiceFormState &state);
    bool isWideLayout() const { return m_wide; }
    // Lays the sections out for a window `width` pixels wide.
    void applyWidth(int width);

    InvoicePartySection *party() const { return m_party; }
    InvoiceDetailsSection *details() const { return m_details; }
    InvoiceLineCard *lines() const { return m_lines; }
    InvoiceTotalsSection *totals() const { return m_totals; }
    InvoicePaymentSection *payment() const { return m_payment; }
    QList<FieldHighlight *> highlights() const { return m_highlights; }
    FieldHighlight *highlight(const QString &key) const;

private:
    QWidget *card(QWidget *content);

    bool m_wide = true;
    bool m_laidOut = false;
    InvoicePartySection *m_party;
    InvoiceDetailsSection *m_details;
    InvoiceLineCard *m_lines;
    InvoiceTotalsSection *m_totals;
    InvoicePaymentSection *m_payment;
    QList<FieldHighlight *> m_highlights;
    QBoxLayout *m_top;
    QBoxLayout *m_bottom;
};

} // namespace orvane
