/*
 * Builds the party side of a document form once and then keeps it in step with the form's state.
 * What is typed or picked goes to the cubit, and the state comes back through render. Labels,
 * balance, warning and visibility are set on every render, while the party name and addresses are
 * rewritten only when partyRev changes, so a render does not overwrite text being typed. The cubit
 * is held by reference and must outlive the widget.
 */
#include "features/invoices/invoice_party_section.h"

#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_parts.h"
#include "features/invoices/invoice_suggestions.h"
#include "features/invoices/seeded_line_edit.h"
#include "features/invoices/suggestion_field.h"
#include "shared/app_icons.h"
#include "shared/badge_tone.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QPlainTextEdit *addressBox(const QString &name, std::function<void(const QString &)> onTyped, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setAccessibleName(name);
    // Tab moves on to the next field instead of putting a tab character into the address.
    box->setTabChangesFocus(true);
    // Room for three lines of the current font plus 14 pixels: a line spacing of 16 gives 16 * 3 +
    // 14 = 62.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 14);
    // textChanged fires for setPlainText as well as for typing. The "seeding" property tells the
    // two apart; without it a value coming from the state would be sent back as if it had been
    // typed.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, onTyped] {
        if (!box->property("seeding").toBool())
            onTyped(box->toPlainText());
    });
    return box;
}

void seedAddress(QPlainTextEdit *box, const QString &value)
{
    // Equal text is left alone because setPlainText would reset the cursor and the undo history.
    if (box->toPlainText() == value)
        return;
    // The signal is delivered while setPlainText runs, so the flag has to be set before the call
    // and can be cleared right after it.
    box->setProperty("seeding", true);
    box->setPlainText(value);
    box->setProperty("seeding", false);
}

} // namespace

InvoicePartySection::InvoicePartySection(InvoiceFormCubit &cubit, std::function<void()> addParty,
                                         QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_party = new SuggestionField(
        cubit.state().kind.partyLabel, QString(), 300,
        [this](const QString &text) {
            // The state is read anew for each lookup, so suggestions come from the parties held at
            // that moment. The index i travels with the row as its source, and the picked callback
            // uses it to find the party again.
            const InvoiceFormState &s = m_cubit.state();
            const auto &parties = s.parties;
            QList<SuggestionRow> rows;
            for (int i : partySuggestions(*s.partySearchKeys(), text)) {
                const Party &party = parties.at(i);
                // The amount is shown without its sign; only the colour, worked out from the
                // signed balance, tells the direction.
                rows.append(
                    {party.name, QString(), money(std::abs(party.balance)), balanceColor(party.balance), i});
            }
            return rows;
        },
        this);
    m_party->addDropDownArrow();
    m_party->setOnTyped([this](const QString &text) { m_cubit.partyNameChanged(text); });
    m_party->setOnPicked([this](int source) {
        const auto &parties = m_cubit.state().parties;
        // The index is checked against the list as it is now, which may differ from the one the
        // suggestions were built from. With 3 parties, only 0 to 2 are accepted.
        if (source >= 0 && source < parties.size())
            m_cubit.partySelected(parties.at(source));
    });
    layout->addWidget(m_party);
    m_balance = new QLabel(this);
    m_balance->hide();
    layout->addWidget(m_balance);
    m_warning = new QLabel(this);
    m_warning->setWordWrap(true);
    AppText::setRoles(m_warning, {AppText::Role::negative, AppText::Role::caption});
    m_warning->hide();
    layout->addWidget(m_warning);

    auto *phoneRow = new QHBoxLayout;
    m_phone = new SeededLineEdit(
        u"Phone No."_s, [this](const QString &text) { m_cubit.phoneChanged(text); }, this);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneRow->addWidget(invoice_form::labelled(u"Phone No."_s, m_phone, this), 1);
    m_addParty = new QPushButton(AppIcons::named(u"add"_s), u"Add Party"_s, this);
    m_addParty->setAccessibleName(u"Add Party"_s);
    // Keeps Enter in another field of a dialog from pressing this button.
    m_addParty->setAutoDefault(false);
    AppButtons::apply(m_addParty, AppButtons::Style::text);
    // The callback may be empty, in which case a click does nothing.
    connect(m_addParty, &QPushButton::clicked, this, [addParty = std::move(addParty)] {
        if (addParty)
            addParty();
    });
    phoneRow->addWidget(m_addParty, 0, Qt::AlignBottom);
    layout->addLayout(phoneRow);

    auto *addresses = new QHBoxLayout;
    m_billing = addressBox(
        u"Billing Address"_s, [this](const QString &t) { m_cubit.billingAddressChanged(t); }, this);
    m_billingBox = invoice_form::labelled(u"Billing Address"_s, m_billing, this);
    addresses->addWidget(m_billingBox, 1);
    m_shipping = addressBox(
        u"Shipping Address"_s, [this](const QString &t) { m_cubit.shippingAddressChanged(t); }, this);
    m_shipping->setPlaceholderText(u"Leave blank if same as billing"_s);
    m_shippingBox = invoice_form::labelled(u"Shipping Address"_s, m_shipping, this);
    addresses->addWidget(m_shippingBox, 1);
    layout->addLayout(addresses);
    // Beside a taller details column (a purchase has no addresses) the spare height goes below.
    layout->addStretch();
}

void InvoicePartySection::render(const InvoiceFormState &s)
{
    const InvoiceKind &kind = s.kind;
    m_party->setLabel(kind.partyLabel + (s.isCash ? u" (optional)"_s : u" *"_s));
    // The identity stays the same while partyRev does, so a new partyName alone is not shown here:
    // the revision has to change with it. The stored identity starts empty, so the first render
    // sets the text.
    const QString partyIdentity = u"party-"_s + QString::number(s.partyRev);
    if (partyIdentity != m_partyIdentity) {
        m_partyIdentity = partyIdentity;
        m_party->setText(s.partyName);
    }
    if (const auto party = s.party()) {
        // A balance of -250 is written as the amount 250; the sign survives only in the tone
        // chosen below.
        QString text = u"BAL: "_s + money(std::abs(party->balance));
        if (party->creditLimit)
            text += u"   ·   Credit limit: "_s + money(*party->creditLimit);
        m_balance->setText(text);
        AppText::setRoles(m_balance, {AppText::balanceTone(party->balance), AppText::Role::caption});
        m_balance->show();
    } else {
        m_balance->hide();
    }
    const auto warning = s.creditLimitWarning();
    m_warning->setText(warning ? u"⚠ "_s + *warning : QString());
    m_warning->setVisible(warning.has_value());
    m_phone->seed(u"phone-"_s + QString::number(s.partyRev), s.phone);

    const bool billing = kind.type == u"sale"_s;
    const bool shipping = s.settings.shippingAddressEnabled && !kind.isPurchase;
    m_billingBox->setVisible(billing);
    m_shippingBox->setVisible(shipping);
    const QString addressIdentity = QString::number(s.partyRev);
    if (addressIdentity != m_addressIdentity) {
        m_addressIdentity = addressIdentity;
        // Both boxes are filled even when hidden, so one that a later change of settings brings
        // into view already holds the text of this revision.
        seedAddress(m_billing, s.billingAddress);
        seedAddress(m_shipping, s.shippingAddress);
    }
}

} // namespace orvane

#include "moc_invoice_party_section.cpp"
