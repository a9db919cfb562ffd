/*
 * Lets the user pick a receipt printer and hands back a transport for it. A typed address or a
 * picked Bluetooth printer is first stored through the shared cubit, and only a successful store
 * leads on to choose(), which sets the result and closes the dialog. Transports from
 * availableTransports() skip the storing. Changes to the receipt options go out through
 * savePrefs(), and the cubit's changed signal brings its state back through render(). Saving is
 * asynchronous and may outlast the dialog, so the coroutines share ownership of the cubit and
 * watch the dialog through a QPointer.
 */
#include "features/printing/printer_choice_dialog.h"

#include "core/keyboard/focus_markers.h"
#include "features/printing/bluetooth_picker.h"
#include "features/printing/thermal/bluetooth_transport.h"
#include "features/printing/thermal/network_transport.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    AppText::setRole(label, AppText::Role::minorHeading);
    return label;
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppText::setRoles(label, {AppText::Role::muted, AppText::Role::caption});
    return label;
}

const QString kNotSaved = QStringLiteral("Could not save the printer on this device. Try again.");

// The parameters are taken by value because they must live in the coroutine frame while the save
// is pending; a reference to the caller's address would dangle once printToAddress() has returned.
// The dialog may be deleted during the wait, so it is checked again before anything touches it.
QCoro::Task<> storeThenChoose(QPointer<PrinterChoiceDialog> dialog, std::shared_ptr<DirectPrintCubit> cubit,
                              QString address, std::function<void(std::shared_ptr<ReceiptTransport>)> choose)
{
    const bool stored = co_await cubit->saveHost(address);
    if (!dialog)
        co_return;
    if (stored)
        choose(std::make_shared<NetworkTransport>(networkPrinter(address)));
    else
        showError(dialog, kNotSaved); // the dialog stays open with what was typed
}

// Hands on the printer rather than a finished transport, because the links needed to build one
// belong to the dialog. The rest follows storeThenChoose(): no choice is made unless the store
// succeeded and the dialog still exists.
QCoro::Task<> storeBluetoothThenChoose(QPointer<PrinterChoiceDialog> dialog,
                                       std::shared_ptr<DirectPrintCubit> cubit, BluetoothPrinterInfo printer,
                                       std::function<void(BluetoothPrinterInfo)> choose)
{
    const bool stored = co_await cubit->saveBluetooth(printer);
    if (!dialog)
        co_return;
    if (stored)
        choose(printer);
    else
        showError(dialog, kNotSaved);
}

} // namespace

// The body reads m_cubit and m_links, as both parameters have already been moved from. Every
// widget that render() uses without a null check must be created before the first render() at the
// end.
PrinterChoiceDialog::PrinterChoiceDialog(std::shared_ptr<DirectPrintCubit> cubit, BluetoothLinks links,
                                         QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
    , m_links(std::move(links))
{
    setWindowTitle(QStringLiteral("Print to a receipt printer"));
    setMinimumWidth(460);
    auto *column = new QVBoxLayout(this);

    column->addWidget(heading(QStringLiteral("Network printer")));
    auto *addressLabel = new QLabel(QStringLiteral("Printer address"));
    m_address = new QLineEdit(m_cubit->state().address);
    m_address->setAccessibleName(QStringLiteral("Printer address"));
    m_address->setPlaceholderText(QStringLiteral("192.168.1.50  or  192.168.1.50:9100"));
    addressLabel->setBuddy(m_address);
    column->addWidget(addressLabel);
    column->addWidget(m_address);
    m_rememberNote = note(QStringLiteral("Remembered on this device"));
    column->addWidget(m_rememberNote);
    m_print = new QPushButton(QStringLiteral("Print"));
    m_print->setAccessibleName(QStringLiteral("Print"));
    m_print->setDefault(true);
    connect(m_print, &QPushButton::clicked, this, &PrinterChoiceDialog::printToAddress);
    setHasOwnSubmit(m_address); // Enter in the address prints rather than moving on
    connect(m_address, &QLineEdit::returnPressed, this, &PrinterChoiceDialog::printToAddress);
    column->addWidget(m_print, 0, Qt::AlignLeft);

    // The two Bluetooth buttons are created together or not at all, which is why render() tests
    // just one of them. All three link functions must be set, since printing and searching call
    // them without further checks.
    if (bluetoothSupported && m_links.complete()) {
        column->addWidget(heading(QStringLiteral("Bluetooth printer")));
        m_printBluetooth = new QPushButton(AppIcons::named(QStringLiteral("bluetooth")), QString());
        connect(m_printBluetooth, &QPushButton::clicked, this, [this] {
            // Read at the click, so it prints to the printer held now, not the one known when the
            // dialog was built.
            if (const std::optional<BluetoothPrinterInfo> &printer = m_cubit->state().bluetooth)
                printBluetooth(*printer);
        });
        column->addWidget(m_printBluetooth, 0, Qt::AlignLeft);
        m_chooseBluetooth =
            new QPushButton(AppIcons::named(QStringLiteral("bluetooth_searching")), QString());
        // Push buttons in a dialog are auto-default and take over Enter while they have focus;
        // this one opts out.
        m_chooseBluetooth->setAutoDefault(false);
        connect(m_chooseBluetooth, &QPushButton::clicked, this, &PrinterChoiceDialog::pickBluetooth);
        column->addWidget(m_chooseBluetooth, 0, Qt::AlignLeft);
        column->addWidget(
            note(QStringLiteral("Switch the printer on first. Printers that need a PIN must be paired in the "
                                "phone’s Bluetooth settings (Android); they then show up in the list.")));
    }

    for (const std::shared_ptr<ReceiptTransport> &transport : availableTransports()) {
        auto *button = new QPushButton(transport->label());
        button->setAccessibleName(transport->label());
        // The transport is captured by value: the loop's reference ends with the loop, while the
        // copy keeps the transport alive as long as the connection.
        connect(button, &QPushButton::clicked, this, [this, transport] { choose(transport); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto *pageLabel = new QLabel(QStringLiteral("Printer character set"));
    m_codePage = new QComboBox;
    m_codePage->setAccessibleName(QStringLiteral("Printer character set"));
    m_codePage->addItem(QStringLiteral("Plain (works on every printer)"), QStringLiteral("ascii"));
    m_codePage->addItem(QStringLiteral("CP437 (USA, most printers)"), QStringLiteral("cp437"));
    m_codePage->addItem(QStringLiteral("CP858 (Western Europe, €)"), QStringLiteral("cp858"));
    m_codePage->addItem(QStringLiteral("Windows-1252"), QStringLiteral("cp1252"));
    pageLabel->setBuddy(m_codePage);
    // QComboBox::activated fires for a user's choice only, not for setCurrentIndex(). The item
    // data is what gets saved, so picking index 2 stores "cp858", not the visible text.
    connect(m_codePage, &QComboBox::activated, this, [this](int index) {
        savePrefs(m_cubit->state().prefs.copyWith(m_codePage->itemData(index).toString()));
    });
    column->addWidget(pageLabel);
    column->addWidget(m_codePage);
    column->addWidget(note(QStringLiteral("Change only if accented letters print wrong.")));

    // Builds one option box. `change` turns the new tick into a full set of preferences, starting
    // from the state held at that moment, so an earlier change to another option is not
    // overwritten by values from when the dialog opened.
    const auto box = [this, column](const QString &text, auto change) {
        auto *check = new QCheckBox(text);
        check->setAccessibleName(text);
        connect(check, &QCheckBox::toggled, this, [this, change](bool on) { savePrefs(change(on)); });
        column->addWidget(check);
        return check;
    };
    // copyWith() takes the options by position: code page, drawer, logo, QR code. Swapping two of
    // the flags would still compile but save the wrong option.
    m_drawer = box(QStringLiteral("Open the cash drawer after printing"),
                   [this](bool on) { return m_cubit->state().prefs.copyWith(std::nullopt, on); });
    m_logo = box(QStringLiteral("Print the company logo"),
                 [this](bool on) { return m_cubit->state().prefs.copyWith(std::nullopt, std::nullopt, on); });
    m_qr = box(QStringLiteral("Print the UPI / e-invoice QR code"), [this](bool on) {
        return m_cubit->state().prefs.copyWith(std::nullopt, std::nullopt, std::nullopt, on);
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // The dialog is the connection's context object, so the connection ends with the dialog even
    // if the cubit lives on.
    connect(m_cubit.get(), &HolderBase::changed, this, [this] { render(m_cubit->state()); });
    render(m_cubit->state());
    m_address->setFocus();
}

void PrinterChoiceDialog::render(const DirectPrintState &state)
{
    // setChecked() emits toggled, and toggled saves. Without the blockers, showing a state that
    // differs from the boxes would write preferences back while the remaining boxes still show old
    // values.
    const QSignalBlocker a(m_codePage), b(m_drawer), c(m_logo), d(m_qr);
    const int page = m_codePage->findData(state.prefs.codePage);
    // findData() gives -1 for a code page that is not in the list. The box then shows the first
    // entry, "ascii", while the stored value stays as it is.
    m_codePage->setCurrentIndex(page < 0 ? 0 : page);
    m_drawer->setChecked(state.prefs.openDrawer);
    m_logo->setChecked(state.prefs.logo);
    m_qr->setChecked(state.prefs.qr);

    // Without a keychain service the store keeps choices only while the program runs: say so where the
    // user would otherwise read that they are remembered.
    const bool lasting = m_cubit->choicesLast();
    m_rememberNote->setText(lasting
                                ? QStringLiteral("Remembered on this device")
                                : QStringLiteral("Remembered only until Orvane closes: this computer has no "
                                                 "secure credential store."));
    AppText::setRoles(m_rememberNote,
                      {lasting ? AppText::Role::muted : AppText::Role::negative, AppText::Role::caption});

    // Null when the constructor left the Bluetooth section out; m_printBluetooth is null in the
    // same case.
    if (m_chooseBluetooth) {
        const std::optional<BluetoothPrinterInfo> &printer = state.bluetooth;
        // With no remembered printer there is nothing to print to directly, so just the choosing
        // button stays visible.
        m_printBluetooth->setVisible(printer.has_value());
        m_printBluetooth->setText(printer ? QStringLiteral("Print to ") + printer->name : QString());
        m_printBluetooth->setAccessibleName(m_printBluetooth->text());
        m_chooseBluetooth->setText(printer ? QStringLiteral("Choose another")
                                           : QStringLiteral("Choose a Bluetooth printer"));
        m_chooseBluetooth->setAccessibleName(m_chooseBluetooth->text());
    }
}

// The result is set before accept(), because accept() emits the dialog's signals and a listener
// may read chosen() at once.
void PrinterChoiceDialog::choose(std::shared_ptr<ReceiptTransport> transport)
{
    m_chosen = std::move(transport);
    accept();
}

// Asks for both a Low Energy client and a classic link on each call, so no send reuses the link
// objects of an earlier one. Callers must have made sure that the links are complete: calling an
// empty std::function throws.
void PrinterChoiceDialog::printBluetooth(BluetoothPrinterInfo printer)
{
    choose(
        std::make_shared<BluetoothTransport>(std::move(printer), m_links.bleClient(), m_links.classicLink()));
}

void PrinterChoiceDialog::pickBluetooth()
{
    // This method is public and can be called where the button does not exist, so the links are
    // checked here as well.
    if (!m_links.complete())
        return;
    auto *picker = new BluetoothPicker(m_links.scanner(), this);
    QPointer<BluetoothPicker> picked(picker);
    openDialog(picker, this, [this, picked] {
        // The picker may already be deleted, or may have been closed without a choice; in both
        // cases nothing is stored and this dialog stays as it was.
        if (!picked || !picked->chosen())
            return;
        QPointer<PrinterChoiceDialog> self(this);
        // The chosen printer is copied into the coroutine's own parameter, so the picker need not
        // outlive the save. Dropping the task does not cancel it: QCoro starts a task at once and
        // lets it run to its end.
        auto task =
            storeBluetoothThenChoose(self, m_cubit, *picked->chosen(), [self](BluetoothPrinterInfo printer) {
                if (self)
                    self->printBluetooth(std::move(printer));
            });
    });
}

// The lambda captures nothing and gets everything as parameters. The closure object is gone after
// this statement, so captures would dangle after the first suspension, whereas parameters are kept
// in the coroutine frame.
void PrinterChoiceDialog::savePrefs(PrinterPrefs prefs)
{
    // A refused write leaves the holder as it was: show its choices again rather than the click.
    auto task = [](QPointer<PrinterChoiceDialog> self, std::shared_ptr<DirectPrintCubit> cubit,
                   PrinterPrefs next) -> QCoro::Task<> {
        const bool stored = co_await cubit->savePrefs(next);
        // For example, the user ticks the drawer box and the write fails: the box shows on while
        // the state says off. render() unticks it with signals blocked, so this starts no second
        // save.
        if (!stored && self) {
            self->render(cubit->state());
            showError(self, QStringLiteral("Could not save the receipt options on this device. Try again."));
        }
    }(this, m_cubit, std::move(prefs));
}

// Runs for the Print button and for Enter in the address field. Outer spaces are cut before the
// address is both stored and used, and a blank field does nothing, leaving the dialog open.
void PrinterChoiceDialog::printToAddress()
{
    const QString address = m_address->text().trimmed();
    if (address.isEmpty())
        return;
    QPointer<PrinterChoiceDialog> self(this);
    auto task = storeThenChoose(self, m_cubit, address, [self](std::shared_ptr<ReceiptTransport> transport) {
        if (self)
            self->choose(std::move(transport));
    });
}

} // namespace orvane

#include "moc_printer_choice_dialog.cpp"
