/*
 * Builds settings cards, each a SettingsSection filled with controls made by SettingsControls. A
 * control gets one function that reads its value from FirmSettings and one that writes it back, so
 * the cards keep no values of their own. Controls that depend on another setting are tied to it
 * with showWhile. The accent colour spots are made by hand instead and reach the settings through
 * change and onRender.
 */
#include "features/settings/preference_cards.h"

#include "features/settings/colour_swatch.h"

#include "features/settings/settings_controls.h"
#include "features/settings/settings_section.h"

#include <QHBoxLayout>

// Cards of the groups "transaction", "print", "tax" and "message".

namespace orvane {

namespace {

using Fs = FirmSettings;

// The widgets side by side, from the left.
QWidget *row(const QList<QWidget *> &children)
{
    // Made without a parent: the layout moves the children into the box, and the caller has to
    // hand the box on to a card.
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // Top alignment gives children of different heights a common upper edge.
    for (QWidget *child : children)
        line->addWidget(child, 0, Qt::AlignTop);
    // The stretch takes up the spare width, which would otherwise be shared out between the
    // children.
    line->addStretch(1);
    return box;
}

const QList<std::pair<QString, QString>> &sendChoices()
{
    // Built on the first call and then shared by both send settings of messagesCard, which
    // therefore offer the same choices. In each pair the first text is the stored value, the
    // second the label.
    static const QList<std::pair<QString, QString>> choices = {
        {QStringLiteral("off"), QStringLiteral("Off")},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("sms"), QStringLiteral("SMS")},
    };
    return choices;
}

} // namespace

SettingsSection *taxesGstCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Taxes & GST"), QStringLiteral("tax"));
    card->add(c.toggle(
        QStringLiteral("Enable GST"),
        QStringLiteral("Show tax rate and tax columns on invoices, estimates, bills and expenses."),
        [](const Fs &s) { return s.gstEnabled; }, [](Fs &s, bool on) { s.gstEnabled = on; }));
    return card;
}

// Puts the prefix boxes first, then the switches, then the credit period, which depends on the due
// date switch.
SettingsSection *transactionsCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Transactions"), QStringLiteral("transaction"));
    card->add(c.heading(QStringLiteral("Number prefixes")));
    card->add(c.note(QStringLiteral(
        "Put before the running number of new documents, e.g. INV-1. Letters, digits, - and / only.")));
    // Two rows of five boxes, 180 px each.
    QList<QWidget *> boxes;
    for (const NumberPrefixType &kind : numberPrefixTypes()) {
        // Both lambdas below capture this copy by value, since they are called after this pass of
        // the loop has ended.
        const QString type = kind.type;
        SettingsControls::TextBox box;
        box.name = QStringLiteral("prefix-") + type;
        box.label = kind.label;
        box.width = 180;
        box.maxLength = 10;
        box.hint = QStringLiteral("none");
        // An entry in the prefixes map wins. Only the sale box has a second source: with an empty
        // map and an invoicePrefix of "INV-" it reads "INV-", while the other boxes stay empty.
        box.value = [type](const Fs &s) {
            if (s.prefixes.contains(type))
                return s.prefixes.value(type);
            return type == QLatin1String("sale") ? s.invoicePrefix : QString();
        };
        // Typing " PO-" stores "PO-" under this type. An emptied box first inserts an empty value,
        // which the sweep below takes out again.
        box.set = [type](Fs &s, QString text) {
            QMap<QString, QString> prefixes = s.prefixes;
            prefixes.insert(type, text.trimmed());
            // erase returns the entry after the removed one, so the iterator moves on only when
            // nothing was erased. The sweep covers the whole map, and empty entries of other types
            // go as well.
            for (auto it = prefixes.begin(); it != prefixes.end();) {
                if (it.value().isEmpty())
                    it = prefixes.erase(it);
                else
                    ++it;
            }
            s.prefixes = prefixes;
            // From the first edit on, the map alone speaks for the sale prefix. If invoicePrefix
            // stayed, emptying the box would erase the map entry and the getter would bring the
            // old prefix back.
            if (type == QLatin1String("sale"))
                s.invoicePrefix.clear();
        };
        boxes.append(c.textBox(std::move(box)));
    }
    // The first row takes the boxes at 0 to 4 and the next one all that remain, so a type added to
    // the list widens the second row.
    card->add(row(boxes.mid(0, 5)));
    card->add(row(boxes.mid(5)));

    struct Switch
    {
        const char *title;
        const char *subtitle;
        // Pointing at a bool member lets a single loop make the switches for different settings.
        bool Fs::*key;
    };
    const Switch switches[] = {
        {"Round off totals by default", "New invoices start with \"Round Off\" ticked.",
         &Fs::defaultRoundOff},
        {"Cash sale by default", "New sale invoices start as fully-paid cash sales.", &Fs::defaultCashSale},
        {"Stop sale on negative stock", "Refuse a sale when there is not enough stock of an item.",
         &Fs::blockNegativeStock},
        {"Show the printable preview after saving",
         "Opens the invoice ready to print or share. Off: go back to the list.", &Fs::showInvoicePreview},
        {"Due dates on credit invoices",
         "Adds a due date to credit sales and purchases; overdue invoices appear in payment reminders.",
         &Fs::dueDatesEnabled},
    };
    for (const Switch &sw : switches) {
        // Captured as a copy: the array that sw refers to is gone once this function returns,
        // while the toggle's functions are still in use.
        bool Fs::*key = sw.key;
        card->add(c.toggle(
            QString::fromUtf8(sw.title), QString::fromUtf8(sw.subtitle),
            [key](const Fs &s) { return s.*key; }, [key](Fs &s, bool on) { s.*key = on; }));
    }
    QWidget *credit = c.number(
        QStringLiteral("credit-days"), QStringLiteral("Default credit period"),
        [](const Fs &s) { return double(s.defaultCreditDays); },
        [](Fs &s, qint64 days) { s.defaultCreditDays = days; }, QStringLiteral("days"), 0, 365);
    // Ties the box to the "Due dates on credit invoices" switch above, as a default period has a
    // use only with due dates.
    c.showWhile(credit, [](const Fs &s) { return s.dueDatesEnabled; });
    card->add(credit);
    return card;
}

SettingsSection *printCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Print"), QStringLiteral("print"));
    card->add(c.heading(QStringLiteral("Invoice theme")));
    // Each pair holds the value and its label; the setter receives the value, so invoiceTheme
    // becomes "classic", "modern" or "minimal".
    card->add(c.segmented(
        QStringLiteral("Invoice theme"),
        {{QStringLiteral("classic"), QStringLiteral("Classic")},
         {QStringLiteral("modern"), QStringLiteral("Modern")},
         {QStringLiteral("minimal"), QStringLiteral("Minimal")}},
        [](const Fs &s) { return s.invoiceTheme; }, [](Fs &s, QString v) { s.invoiceTheme = v; }));

    card->add(c.heading(QStringLiteral("Accent colour (Modern and Minimal themes)")));
    auto *swatches = new QWidget;
    swatches->setAccessibleName(QStringLiteral("Accent colour (Modern and Minimal themes)"));
    auto *line = new QHBoxLayout(swatches);
    line->setContentsMargins(0, 0, 0, 0);
    // Collected for the render callback below, which has to visit every spot to move the check
    // mark.
    QList<ColourSwatch *> spots;
    for (const char *hex :
         {"#1E5EFF", "#0F766E", "#16A34A", "#B45309", "#DC2626", "#7C3AED", "#DB2777", "#334155"}) {
        // One text serves as the colour, the spot's name and the stored value. The render callback
        // finds the chosen spot by that name, so the list has to stay in upper case.
        const QString text = QString::fromLatin1(hex);
        auto *spot = new ColourSwatch(QColor(text), text, swatches);
        spot->setObjectName(QStringLiteral("printSwatch"));
        line->addWidget(spot);
        spots.append(spot);
        // Writes this spot's hex text through the controls. The spots form no exclusive group, so
        // unmarking the previous one is left to the render callback.
        QObject::connect(spot, &QToolButton::clicked, &c,
                         [&c, text] { c.change([text](Fs &s) { s.themeColor = text; }); });
    }
    line->addStretch(1);
    c.onRender([spots](const SettingsState &s) {
        for (ColourSwatch *spot : spots) {
            // setChecked would emit toggled; with signals blocked, following the state does not
            // look like a user's choice.
            const QSignalBlocker block(spot);
            // Upper-casing lets a stored "#1e5eff" mark the spot "#1E5EFF". A colour outside the
            // list leaves all spots unmarked.
            spot->setChecked(spot->accessibleName() == s.draft.themeColor.toUpper());
            spot->update();
        }
    });
    card->add(swatches);

    card->add(c.heading(QStringLiteral("Thermal receipt paper")));
    // The width is a number in the settings while the choice works with texts: 80 goes out as "80"
    // and comes back through toLongLong.
    card->add(c.segmented(
        QStringLiteral("Thermal receipt paper"),
        {{QStringLiteral("58"), QStringLiteral("58 mm (2 inch)")},
         {QStringLiteral("80"), QStringLiteral("80 mm (3 inch)")}},
        [](const Fs &s) { return QString::number(s.thermalWidth); },
        [](Fs &s, QString v) { s.thermalWidth = v.toLongLong(); }));

    SettingsControls::TextBox terms;
    terms.name = QStringLiteral("terms");
    terms.label = QStringLiteral("Terms and conditions");
    terms.helper = QStringLiteral("Printed at the bottom of every invoice.");
    terms.hint = QStringLiteral("e.g. Goods once sold will not be taken back.");
    terms.maxLength = 1000;
    terms.counter = true;
    terms.minLines = 3;
    terms.maxLines = 6;
    terms.width = 560;
    terms.value = [](const Fs &s) {
        return s.invoiceTerms;
    };
    // Stored exactly as typed, so line breaks and spaces at either end are kept.
    terms.set = [](Fs &s, QString text) {
        s.invoiceTerms = text;
    };
    card->add(c.textBox(std::move(terms)));

    SettingsControls::TextBox sign;
    sign.name = QStringLiteral("sign");
    sign.label = QStringLiteral("Signature caption");
    sign.width = 300;
    sign.maxLength = 60;
    sign.value = [](const Fs &s) {
        return s.signatureLabel;
    };
    sign.set = [](Fs &s, QString text) {
        s.signatureLabel = text;
    };
    card->add(c.textBox(std::move(sign)));
    return card;
}

SettingsSection *taxesAndChargesCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Taxes and charges"), QStringLiteral("tax"));
    // Adds one switch for the setting that key points at. The getter and setter copy key because
    // they are called long after flag has returned.
    const auto flag = [&c, card](const char *title, const char *subtitle, bool Fs::*key) {
        card->add(c.toggle(
            QString::fromUtf8(title), QString::fromUtf8(subtitle), [key](const Fs &s) { return s.*key; },
            [key](Fs &s, bool on) { s.*key = on; }));
    };
    flag("Compensation cess", "A cess rate per item, charged on the taxable value next to GST.",
         &Fs::cessEnabled);
    flag("Discount on the whole bill", "A percentage or amount off the bill, taken off before tax.",
         &Fs::billDiscountEnabled);
    flag("Additional charges", "Freight, packing and the like, added to the bill after tax.",
         &Fs::additionalChargesEnabled);

    // Not made through flag, since the value is a list of names edited as one line of text.
    SettingsControls::TextBox names;
    names.name = QStringLiteral("charges");
    names.label = QStringLiteral("Charge names");
    names.helper = QStringLiteral("Comma-separated, e.g. Shipping, Packaging, Installation");
    names.width = 460;
    names.value = [](const Fs &s) {
        return s.chargeNames.join(QStringLiteral(", "));
    };
    // Undoes the join of the getter: "Shipping, Packaging" splits into "Shipping" and "
    // Packaging", and trimming removes the space that the separator put there.
    names.set = [](Fs &s, QString text) {
        QStringList pieces = text.split(QLatin1Char(','));
        for (QString &piece : pieces)
            piece = piece.trimmed();
        s.chargeNames = pieces;
    };
    QWidget *chargeNames = c.textBox(std::move(names));
    // The box follows the "Additional charges" switch that was added just before it.
    c.showWhile(chargeNames, [](const Fs &s) { return s.additionalChargesEnabled; });
    card->add(chargeNames);

    flag("TCS", "Collect tax at source on top of sale bills (and record it on purchases).", &Fs::tcsEnabled);
    flag("TDS", "Record tax the payer holds back; it reduces what is still to be paid on the bill.",
         &Fs::tdsEnabled);
    return card;
}

SettingsSection *creditLimitCard(SettingsControls &c)
{
    auto *card =
        new SettingsSection(QStringLiteral("Credit limit and item pictures"), QStringLiteral("transaction"));
    card->add(c.heading(QStringLiteral("When a sale would take a customer past their credit limit")));
    // creditLimitMode receives the first text of the chosen pair, "warn" or "block".
    card->add(c.segmented(
        QStringLiteral("When a sale would take a customer past their credit limit"),
        {{QStringLiteral("warn"), QStringLiteral("Warn and ask")},
         {QStringLiteral("block"), QStringLiteral("Refuse the sale")}},
        [](const Fs &s) { return s.creditLimitMode; }, [](Fs &s, QString v) { s.creditLimitMode = v; }));
    card->add(c.note(QStringLiteral("Applies to credit sales, sale orders and delivery challans. A sale paid "
                                    "in full is always allowed.")));
    card->add(c.toggle(
        QStringLiteral("Item pictures on invoices"),
        QStringLiteral("Print each item's picture next to its name."),
        [](const Fs &s) { return s.itemImagesOnInvoice; },
        [](Fs &s, bool on) { s.itemImagesOnInvoice = on; }));
    return card;
}

SettingsSection *messagesCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Messages, e-invoice and online payments"),
                                     QStringLiteral("message"));
    // Takes a route where the other controls take a getter and a setter, so it changes no setting.
    card->add(c.link(QStringLiteral("hub"), QStringLiteral("Integrations"),
                     QStringLiteral("Connect WhatsApp, SMS, the e-invoice portal, Razorpay and Google."),
                     QStringLiteral("/integrations")));
    card->add(c.heading(QStringLiteral("Send new sale invoices to the customer automatically")));
    // This choice and the receipt choice below write separate settings, so invoices can go out by
    // SMS while receipts stay off.
    card->add(c.segmented(
        QStringLiteral("Send new sale invoices to the customer automatically"), sendChoices(),
        [](const Fs &s) { return s.autoSendInvoices; }, [](Fs &s, QString v) { s.autoSendInvoices = v; }));
    card->add(c.heading(QStringLiteral("Send a receipt for each Payment-In")));
    card->add(c.segmented(
        QStringLiteral("Send a receipt for each Payment-In"), sendChoices(),
        [](const Fs &s) { return s.autoSendPayments; }, [](Fs &s, QString v) { s.autoSendPayments = v; }));

    struct Message
    {
        const char *name;
        const char *label;
        // The member each box edits; adding a message means adding a row to the table below, not
        // another block of code.
        QString Fs::*key;
    };
    const Message messages[] = {
        {"invoiceMsg", "Invoice message", &Fs::invoiceMessage},
        {"paymentMsg", "Receipt message", &Fs::paymentMessage},
        {"reminderMsg", "Reminder message", &Fs::reminderMessage},
    };
    for (const Message &m : messages) {
        // The getter and setter keep this copy of the member pointer, because the messages array
        // ends with the function.
        QString Fs::*key = m.key;
        SettingsControls::TextBox box;
        box.name = QString::fromLatin1(m.name);
        box.label = QString::fromUtf8(m.label);
        // The names in braces are shown as they stand. Nothing is filled in on this card, and the
        // setter stores the message with its placeholders.
        box.helper = QStringLiteral("Fills in {customer} {number} {amount} {balance} {business} {link}");
        box.maxLength = 500;
        box.counter = true;
        box.minLines = 2;
        box.maxLines = 4;
        box.width = 560;
        box.value = [key](const Fs &s) {
            return s.*key;
        };
        box.set = [key](Fs &s, QString text) {
            s.*key = text;
        };
        card->add(c.textBox(std::move(box)));
    }
    card->add(c.toggle(
        QStringLiteral("E-invoice"),
        QStringLiteral(
            "Offer \"E-invoice / e-way bill\" on sale invoices and credit notes, and lock an invoice "
            "once it has an IRN."),
        [](const Fs &s) { return s.einvoiceEnabled; }, [](Fs &s, bool on) { s.einvoiceEnabled = on; }));
    // A flag of its own: neither this switch nor the e-invoice one hides or changes the other.
    card->add(c.toggle(
        QStringLiteral("E-way bill"), QStringLiteral("Ask for transport details and make e-way bills."),
        [](const Fs &s) { return s.ewayEnabled; }, [](Fs &s, bool on) { s.ewayEnabled = on; }));

    SettingsControls::TextBox upi;
    upi.name = QStringLiteral("upi");
    upi.label = QStringLiteral("Your UPI ID");
    upi.helper = QStringLiteral("For example shreetraders@okaxis");
    upi.width = 300;
    upi.value = [](const Fs &s) {
        return s.upiId;
    };
    // Trimmed, unlike the message texts above, so that a space pasted along with the ID does not
    // become part of it.
    upi.set = [](Fs &s, QString text) {
        s.upiId = text.trimmed();
    };
    card->add(c.textBox(std::move(upi)));
    card->add(c.toggle(
        QStringLiteral("UPI QR on invoices"),
        QStringLiteral("Print a QR code with the amount due that customers can scan with any UPI app."),
        [](const Fs &s) { return s.upiQrOnInvoice; }, [](Fs &s, bool on) { s.upiQrOnInvoice = on; }));
    return card;
}

} // namespace orvane
