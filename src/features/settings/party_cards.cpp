/*
 * Builds the settings cards, one function per card, out of rows made by a shared SettingsControls.
 * A row that edits a setting reads the draft through a getter when the controls render and writes
 * it through a setter run inside `change`, so the cards keep no settings of their own. Rows that
 * depend on another setting are hidden by `showWhile`, not removed. The party card's own fields
 * differ: PartyFieldRows makes and discards their widgets as the list grows and shrinks. Getters
 * first run at a render, so one must follow the building of a card before its values show.
 */
#include "features/settings/preference_cards.h"

#include "features/settings/settings_controls.h"
#include "features/settings/settings_section.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>

// Cards of the groups "party", "item", "general", "accounting", "service", "currency" and "keyboard".

namespace orvane {

namespace {

using Fs = FirmSettings;

// Rows are numbered from 0, so while the list keeps to this limit the value is also an index no
// row has. The "Add field" button relies on that when it asks for the focus.
constexpr int kMostPartyFields = 4;

// A mark no other party-field edit has had.
quint64 nextEditMark()
{
    // The count is shared by the whole process and starts over with it. Incrementing before
    // returning makes the first mark 1, so 0 is not handed out, and the atomic keeps marks
    // distinct if two threads ask at once.
    static std::atomic<quint64> last {0};
    return ++last;
}

// Turns a pointer to a bool member into the getter and setter that `toggle` wants, so a plain
// switch needs only its texts and the member. `key` is captured by value because both lambdas
// outlive this call.
void addFlag(SettingsSection *card, SettingsControls &c, const char *title, const char *subtitle,
             bool Fs::*key)
{
    card->add(c.toggle(
        QString::fromUtf8(title), QString::fromUtf8(subtitle), [key](const Fs &s) { return s.*key; },
        [key](Fs &s, bool on) { s.*key = on; }));
}

// The rows of the firm's own party fields, made again whenever their number or the state's `rev` moves.
class PartyFieldRows
{
public:
    // `box` must not have a layout yet, as one is installed here. It stays empty until the first
    // `render`.
    PartyFieldRows(SettingsControls &c, QWidget *box)
        : m_c(c)
        , m_box(box)
    {
        m_layout = new QVBoxLayout(box);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(6);
    }

    // Runs on every render, but replaces the widgets only when the identity differs. Otherwise the
    // line edits are left alone, so the cursor and selection survive while the user types a name.
    void render(const SettingsState &state)
    {
        const QList<PartyFieldDef> &fields = state.draft.partyFields;
        const QString identity =
            QString::number(state.rev) + QLatin1Char('-') + QString::number(fields.size());
        // Revision 3 with two fields gives "3-2"; adding a field gives "3-3" and so a rebuild. The
        // stored identity starts empty, which no state can produce, so the first render always
        // builds the rows.
        if (identity != m_identity) {
            m_identity = identity;
            rebuild(state);
        }
        // Only the check boxes are refreshed in place; names are written into their line edits by
        // `rebuild` alone.
        for (int i = 0; i < m_checks.size() && i < fields.size(); ++i) {
            // Without the block, `setChecked` would emit `toggled`, which calls `edit` and would
            // change the draft again from inside a render.
            const QSignalBlocker block(m_checks[i]);
            m_checks[i]->setChecked(fields[i].showInPrint);
        }
    }

    // Moves no focus itself, it only leaves a request for the next rebuild. Call it before the
    // change that alters the number of fields.
    void focusRow(int index) { m_focusAfterRebuild = index; }

private:
    // Discards all rows and makes one per field of the draft. The handlers capture the row's
    // index, which stays right because any change in the number of fields leads here and gives
    // every row a new one.
    void rebuild(const SettingsState &state)
    {
        const bool hadFocus = m_box->isAncestorOf(QApplication::focusWidget());
        // Later: the row's own remove button may be the one that asked for this.
        for (QWidget *row : std::as_const(m_rows)) {
            // Deletion is deferred, so the old row remains a child of the box for a while. Taking
            // it out of the layout and hiding it at once keeps old and new rows from showing
            // together.
            m_layout->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        // The old check boxes are about to be deleted, so no pointer to them may stay where
        // `render` would use it.
        m_checks.clear();
        QLineEdit *focusTarget = nullptr;
        const QList<PartyFieldDef> &fields = state.draft.partyFields;
        for (int i = 0; i < fields.size(); ++i) {
            auto *row = new QWidget(m_box);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            const QString label = QStringLiteral("Field %1 name").arg(i + 1);
            auto *column = new QVBoxLayout;
            auto *caption = new QLabel(label, row);
            auto *name = new QLineEdit(fields[i].name, row);
            // Index, revision and count together, e.g. "pf-1-5-3" for the second of three fields
            // at revision 5. Old rows live on until their deferred deletion, and this keeps their
            // names apart from those of the new ones.
            name->setObjectName(QStringLiteral("pf-%1-%2-%3").arg(i).arg(state.rev).arg(fields.size()));
            name->setAccessibleName(label);
            name->setMaxLength(30);
            name->setFixedWidth(240);
            caption->setBuddy(name);
            column->addWidget(caption);
            column->addWidget(name);
            line->addLayout(column);
            auto *print = new QCheckBox(QStringLiteral("Print on invoices"), row);
            print->setAccessibleName(QStringLiteral("Print field %1 on invoices").arg(i + 1));
            // Set before `toggled` is connected below, so filling in the stored value does not
            // count as an edit.
            print->setChecked(fields[i].showInPrint);
            line->addWidget(print, 0, Qt::AlignBottom);
            auto *remove = new QToolButton(row);
            remove->setIcon(AppIcons::named(QStringLiteral("close")));
            remove->setToolTip(QStringLiteral("Remove field"));
            remove->setAccessibleName(QStringLiteral("Remove field %1").arg(i + 1));
            remove->setAutoRaise(true);
            line->addWidget(remove, 0, Qt::AlignBottom);
            line->addStretch(1);
            m_layout->addWidget(row);
            m_rows.append(row);
            m_checks.append(print);

            // `textEdited` reports the user's typing only, not text set by code. With `row` as the
            // context, the connection ends together with the row.
            QObject::connect(name, &QLineEdit::textEdited, row, [this, i](const QString &text) {
                edit(i, [text](PartyFieldDef &f) { f.name = text; });
            });
            QObject::connect(print, &QCheckBox::toggled, row,
                             [this, i](bool on) { edit(i, [on](PartyFieldDef &f) { f.showInPrint = on; }); });
            QObject::connect(remove, &QToolButton::clicked, row, [this, i] {
                // The request has to stand before `change` is called, since the rebuild may
                // already happen within that call. The field that moves up into index `i` then
                // gets the focus.
                m_focusAfterRebuild = i;
                m_c.change([i](Fs &s) {
                    if (i < s.partyFields.size())
                        s.partyFields.removeAt(i);
                });
            });
            if (i == m_focusAfterRebuild)
                focusTarget = name;
        }
        if (hadFocus || m_focusAfterRebuild >= 0) {
            // No row has the wanted index after the last one is removed, or when a field was just
            // added. Removing index 2 of three leaves rows 0 and 1, so row 1 is focused; with no
            // rows left nothing is.
            if (!focusTarget && !m_rows.isEmpty() && m_focusAfterRebuild >= 0)
                focusTarget = m_rows.last()->findChild<QLineEdit *>();
            if (focusTarget)
                focusTarget->setFocus(Qt::OtherFocusReason);
        }
        // A request serves one rebuild. If it stayed, a later rebuild for a new revision would
        // pull the focus back into these rows.
        m_focusAfterRebuild = -1;
    }

    // Applies one change to the field at `index` in the draft and stamps that field with a new
    // mark. An index past the end of the list changes nothing.
    void edit(int index, const std::function<void(PartyFieldDef &)> &apply)
    {
        // Taken outside the lambda, so the edit has one mark however often the lambda is run.
        const quint64 mark = nextEditMark();
        m_c.change([index, apply, mark](Fs &s) {
            if (index >= s.partyFields.size())
                return;
            apply(s.partyFields[index]);
            s.partyFields[index].editMark = mark;
        });
    }

    // Held by reference, so the controls must outlive this object.
    SettingsControls &m_c;
    QWidget *m_box;
    QVBoxLayout *m_layout;
    QList<QWidget *> m_rows;
    // In the order of the draft's fields: entry `i` belongs to field `i`.
    QList<QCheckBox *> m_checks;
    QString m_identity;
    // -1 means that no row has been asked for.
    int m_focusAfterRebuild = -1;
};

} // namespace

// Reminders have no flag of their own: `paymentReminderDays` without a value means off. The
// additional fields are handed to a PartyFieldRows, while the rest are ordinary rows.
SettingsSection *partyCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Party"), QStringLiteral("party"));
    addFlag(card, c, "Shipping address",
            "Keep a shipping address for parties and print it on sale documents.",
            &Fs::shippingAddressEnabled);
    card->add(c.toggle(
        QStringLiteral("Payment reminders"),
        QStringLiteral("List customers with overdue invoices under Reminders."),
        [](const Fs &s) { return s.paymentReminderDays.has_value(); },
        [](Fs &s, bool on) {
            // Switching on always stores 7. Switching off drops the number, so a period of 30 days
            // is not remembered when reminders are switched on again.
            if (on)
                s.paymentReminderDays = 7;
            else
                s.paymentReminderDays.reset();
        }));
    // Render functions run for hidden widgets too, so the getter can be called while reminders are
    // off; `value_or` gives it a number then. Typing 0 is within the range and keeps reminders on.
    QWidget *days = c.number(
        QStringLiteral("reminder-days"), QStringLiteral("Remind when an invoice is unpaid for"),
        [](const Fs &s) { return double(s.paymentReminderDays.value_or(0)); },
        [](Fs &s, qint64 n) { s.paymentReminderDays = n; }, QStringLiteral("days"), 0, 365,
        QStringLiteral("With a due date, that date is used instead."));
    c.showWhile(days, [](const Fs &s) { return s.paymentReminderDays.has_value(); });
    card->add(days);

    card->add(c.heading(QStringLiteral("Additional party fields")));
    card->add(
        c.note(QStringLiteral("Your own fields on every party, e.g. \"Drug licence no.\" Up to four.")));
    auto *fieldsBox = new QWidget;
    fieldsBox->setObjectName(QStringLiteral("partyFields"));
    // Shared by the render function and the click handler below, which keep it alive after this
    // function returns. The handlers inside the rows hold a bare `this` and depend on that.
    auto rows = std::make_shared<PartyFieldRows>(c, fieldsBox);
    c.onRender([rows](const SettingsState &s) { rows->render(s); });
    card->add(fieldsBox);

    auto *add = new QPushButton(AppIcons::named(QStringLiteral("add")), QStringLiteral("Add field"));
    add->setObjectName(QStringLiteral("addPartyField"));
    AppButtons::apply(add, AppButtons::Style::text);
    QObject::connect(add, &QPushButton::clicked, &c, [&c, rows] {
        rows->focusRow(kMostPartyFields); // the last row, whatever its index
        c.change([](Fs &s) {
            // The limit is checked against the draft being edited, not only by hiding the button:
            // with three fields a fourth is added, with four the list stays as it is.
            if (s.partyFields.size() < kMostPartyFields)
                s.partyFields.append(PartyFieldDef {QString(), false, nextEditMark()});
        });
    });
    c.showWhile(add, [](const Fs &s) { return s.partyFields.size() < kMostPartyFields; });
    card->add(add);
    return card;
}

// Both amounts are stored as doubles but typed as whole numbers of at least 1, so zero cannot be
// entered for either. They show only while loyalty points are on, and hiding them leaves the
// stored amounts alone.
SettingsSection *loyaltyCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Loyalty points"), QStringLiteral("party"));
    addFlag(card, c, "Loyalty points", "Customers earn points on sales and redeem them against later bills.",
            &Fs::loyaltyEnabled);
    QWidget *earn = c.number(
        QStringLiteral("earn-per"), QStringLiteral("One point for every"),
        [](const Fs &s) { return s.loyaltyEarnPer; }, [](Fs &s, qint64 n) { s.loyaltyEarnPer = double(n); },
        QStringLiteral("₹ of sale"), 1, 1000000);
    QWidget *worth = c.number(
        QStringLiteral("point-value"), QStringLiteral("One point is worth"),
        [](const Fs &s) { return s.loyaltyPointValue; },
        [](Fs &s, qint64 n) { s.loyaltyPointValue = double(n); }, QStringLiteral("₹"), 1, 10000);
    c.showWhile(earn, [](const Fs &s) { return s.loyaltyEnabled; });
    c.showWhile(worth, [](const Fs &s) { return s.loyaltyEnabled; });
    card->add(earn);
    card->add(worth);
    return card;
}

// The last row is put together by hand, because the decimals list and the unit box sit side by
// side; `add` gets them as one widget.
SettingsSection *itemCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Item"), QStringLiteral("item"));
    addFlag(card, c, "Stock maintenance", "Show stock quantities and low-stock alerts for products.",
            &Fs::stockMaintenance);
    addFlag(card, c, "Item-wise discount", "Show the discount columns on each line of a document.",
            &Fs::itemWiseDiscount);
    addFlag(card, c, "Wholesale price",
            "Items can carry a wholesale price that applies from a minimum quantity.",
            &Fs::wholesalePriceEnabled);

    auto *line = new QWidget;
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    auto *decimalsBox = new QWidget(line);
    decimalsBox->setFixedWidth(240);
    auto *dv = new QVBoxLayout(decimalsBox);
    dv->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Quantity decimal places"), decimalsBox);
    auto *decimals = new QComboBox(decimalsBox);
    decimals->setObjectName(QStringLiteral("quantityDecimals"));
    decimals->setAccessibleName(QStringLiteral("Quantity decimal places"));
    // The number of places is carried as item data, and both handlers below go by that data and
    // not by the position, so entries may be reordered. The data is an int, as is the value
    // searched for.
    decimals->addItem(QStringLiteral("0  (whole numbers only)"), 0);
    decimals->addItem(QStringLiteral("1  (e.g. 2.5)"), 1);
    decimals->addItem(QStringLiteral("2  (e.g. 2.25)"), 2);
    decimals->addItem(QStringLiteral("3  (e.g. 2.125)"), 3);
    caption->setBuddy(decimals);
    dv->addWidget(caption);
    dv->addWidget(decimals);
    // `activated` comes from a choice by the user, not from `setCurrentIndex`, so rendering does
    // not write to the draft.
    QObject::connect(decimals, &QComboBox::activated, &c, [&c, decimals](int index) {
        const qint64 places = decimals->itemData(index).toLongLong();
        c.change([places](Fs &s) { s.quantityDecimals = places; });
    });
    c.onRender([decimals](const SettingsState &s) {
        const QSignalBlocker block(decimals);
        // For a stored value outside 0 to 3, `findData` returns -1 and the list shows no
        // selection.
        decimals->setCurrentIndex(decimals->findData(int(s.draft.quantityDecimals)));
    });
    h->addWidget(decimalsBox, 0, Qt::AlignTop);

    SettingsControls::TextBox unit;
    unit.name = QStringLiteral("unit");
    unit.label = QStringLiteral("Default unit for new items");
    unit.hint = QStringLiteral("e.g. PCS");
    unit.maxLength = 20;
    unit.width = 240;
    unit.capitals = true;
    unit.value = [](const Fs &s) {
        return s.defaultUnit;
    };
    // The box keeps what was typed apart from the case, while the draft gets it trimmed: " pcs "
    // shows as " PCS " and is stored as "PCS".
    unit.set = [](Fs &s, QString text) {
        s.defaultUnit = text.trimmed().toUpper();
    };
    QWidget *unitBox = c.textBox(std::move(unit));
    unitBox->setParent(line);
    h->addWidget(unitBox, 0, Qt::AlignTop);
    h->addStretch(1);
    card->add(line);
    return card;
}

// Four independent flags, followed by a link that is not tied to the godowns flag and so stays
// visible whether it is on or off.
SettingsSection *stockCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Stock"), QStringLiteral("item"));
    addFlag(card, c, "Godowns (several stores)",
            "Every stock movement belongs to a store; transfer stock between them. Stock without a store is "
            "in the "
            "main store.",
            &Fs::godownsEnabled);
    addFlag(card, c, "Batch number and expiry",
            "Enter a batch and expiry on purchase and sale lines; stock is kept per batch.",
            &Fs::batchTrackingEnabled);
    addFlag(card, c, "Serial numbers / IMEI",
            "Enter one serial number per unit; a unit cannot be sold twice.", &Fs::serialTrackingEnabled);
    addFlag(card, c, "MRP", "Keep the maximum retail price on items and lines.", &Fs::mrpEnabled);
    card->add(c.link(QStringLiteral("warehouse"), QStringLiteral("Godowns"),
                     QStringLiteral("Add stores and transfer stock between them."),
                     QStringLiteral("/godowns")));
    return card;
}

// Each link follows the flag above it in the draft, so it appears or goes at the next render after
// the switch is used.
SettingsSection *salesmenCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Salesmen"), QStringLiteral("general"));
    addFlag(card, c, "Salesmen see only their own",
            "A salesman sees the parties assigned to them and the documents they entered. Off: they see "
            "everyone's.",
            &Fs::salesmanOwnDataOnly);
    addFlag(
        card, c, "Location tracking",
        "Record where users are while they use the app, and where each sale or payment is saved. Users are "
        "asked for permission by their browser or phone.",
        &Fs::locationTrackingEnabled);
    QWidget *team = c.link(QStringLiteral("place"), QStringLiteral("Where my team is"),
                           QStringLiteral("Latest position and today's trail of each user."),
                           QStringLiteral("/team-locations"));
    c.showWhile(team, [](const Fs &s) { return s.locationTrackingEnabled; });
    card->add(team);
    addFlag(card, c, "Party groups", "Put parties in groups and filter by them.", &Fs::partyGroupsEnabled);
    QWidget *groups = c.link(QStringLiteral("folder"), QStringLiteral("Party groups"),
                             QStringLiteral("Add and rename groups."), QStringLiteral("/party-groups"));
    c.showWhile(groups, [](const Fs &s) { return s.partyGroupsEnabled; });
    card->add(groups);
    return card;
}

// The frequency is stored as the option's own string, so the keys given to `segmented` are the
// values kept in the settings.
SettingsSection *backupCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Backup"), QStringLiteral("general"));
    card->add(c.heading(QStringLiteral("Automatic backup")));
    card->add(c.segmented(
        QStringLiteral("Automatic backup"),
        {{QStringLiteral("off"), QStringLiteral("Off")},
         {QStringLiteral("daily"), QStringLiteral("Daily")},
         {QStringLiteral("weekly"), QStringLiteral("Weekly")}},
        [](const Fs &s) { return s.autoBackup; }, [](Fs &s, QString v) { s.autoBackup = v; }));
    QWidget *keep = c.number(
        QStringLiteral("keep"), QStringLiteral("Keep the latest"),
        [](const Fs &s) { return double(s.autoBackupKeep); }, [](Fs &s, qint64 n) { s.autoBackupKeep = n; },
        QStringLiteral("backups"), 1, 60);
    // "off" must match the option key above exactly. Any other value counts as backups being on
    // and shows the box.
    c.showWhile(keep, [](const Fs &s) { return s.autoBackup != QLatin1String("off"); });
    card->add(keep);
    return card;
}

// Both links hang on the one flag; switching it off hides them and touches nothing else in the
// draft.
SettingsSection *accountingCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Accounting"), QStringLiteral("accounting"));
    addFlag(card, c, "Accounting (journal entries)",
            "Your own ledger accounts and journal entries, included in the Profit & Loss, Balance Sheet and "
            "Trial "
            "Balance.",
            &Fs::accountingEnabled);
    QWidget *accounts =
        c.link(QStringLiteral("account_tree"), QStringLiteral("Accounts"),
               QStringLiteral("Your own ledger accounts."), QStringLiteral("/ledger-accounts"));
    QWidget *journals =
        c.link(QStringLiteral("book"), QStringLiteral("Journal entries"),
               QStringLiteral("Capital, assets, depreciation and corrections."), QStringLiteral("/journals"));
    c.showWhile(accounts, [](const Fs &s) { return s.accountingEnabled; });
    c.showWhile(journals, [](const Fs &s) { return s.accountingEnabled; });
    card->add(accounts);
    card->add(journals);
    return card;
}

// The flag and the link share a title, but only the link opens a page, and it shows only while the
// flag is on.
SettingsSection *serviceRemindersCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Service reminders"), QStringLiteral("service"));
    addFlag(card, c, "Service reminders",
            "Set a follow-up period on a service and get reminded after each sale of it.",
            &Fs::serviceRemindersEnabled);
    QWidget *due = c.link(QStringLiteral("build"), QStringLiteral("Service reminders"),
                          QStringLiteral("Follow-ups due or overdue."), QStringLiteral("/service-reminders"));
    c.showWhile(due, [](const Fs &s) { return s.serviceRemindersEnabled; });
    card->add(due);
    return card;
}

// Holds a link and no setting, so nothing on this card changes the draft.
SettingsSection *currencyCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Multi currency"), QStringLiteral("currency"));
    card->add(c.link(QStringLiteral("currency_exchange"), QStringLiteral("Currencies"),
                     QStringLiteral("Print sale documents in another currency at your own exchange rate."),
                     QStringLiteral("/currencies")));
    return card;
}

// Three links that are always shown; each only passes its route on when clicked.
SettingsSection *companyCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Company"), QStringLiteral("general"));
    card->add(c.link(QStringLiteral("people"), QStringLiteral("Users"),
                     QStringLiteral("Give your accountant or salesmen their own login."),
                     QStringLiteral("/users")));
    card->add(c.link(QStringLiteral("apartment"), QStringLiteral("Companies"),
                     QStringLiteral("Switch company, add another one or restore a backup."),
                     QStringLiteral("/companies")));
    card->add(c.link(QStringLiteral("backup"), QStringLiteral("Backup"),
                     QStringLiteral("Backups on the server, Google Drive, download and restore."),
                     QStringLiteral("/backup")));
    return card;
}

// Only leads to the page where these choices are made; none of them goes through the firm's draft.
SettingsSection *keyboardCard(SettingsControls &c)
{
    auto *card = new SettingsSection(QStringLiteral("Keyboard"), QStringLiteral("keyboard"));
    card->add(c.link(
        QStringLiteral("keyboard"), QStringLiteral("Keyboard & Shortcuts"),
        QStringLiteral("Keyboard mode, what Enter does, the barcode box, and every shortcut. Saved for "
                       "your login on this device."),
        QStringLiteral("/keyboard")));
    return card;
}

} // namespace orvane
