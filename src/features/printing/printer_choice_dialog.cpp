#include "features/printing/printer_choice_dialog.h"

#include "core/keyboard/focus_markers.h"
#include "features/printing/thermal/network_transport.h"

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
    label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    return label;
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px;"));
    return label;
}

QCoro::Task<> storeThenChoose(QPointer<PrinterChoiceDialog> dialog, std::shared_ptr<DirectPrintCubit> cubit,
                              QString address, std::function<void(std::shared_ptr<ReceiptTransport>)> choose)
{
    const bool stored = co_await cubit->saveHost(address);
    if (stored && dialog)
        choose(std::make_shared<NetworkTransport>(networkPrinter(address)));
}

} // namespace

PrinterChoiceDialog::PrinterChoiceDialog(std::shared_ptr<DirectPrintCubit> cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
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
    column->addWidget(note(QStringLiteral("Remembered on this device")));
    m_print = new QPushButton(QStringLiteral("Print"));
    m_print->setAccessibleName(QStringLiteral("Print"));
    m_print->setDefault(true);
    connect(m_print, &QPushButton::clicked, this, &PrinterChoiceDialog::printToAddress);
    setHasOwnSubmit(m_address); // Enter in the address prints rather than moving on
    connect(m_address, &QLineEdit::returnPressed, this, &PrinterChoiceDialog::printToAddress);
    column->addWidget(m_print, 0, Qt::AlignLeft);

    for (const std::shared_ptr<ReceiptTransport> &transport : availableTransports()) {
        auto *button = new QPushButton(transport->label());
        button->setAccessibleName(transport->label());
        connect(button, &QPushButton::clicked, this, [this, transport] {
            m_chosen = transport;
            accept();
        });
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
    connect(m_codePage, &QComboBox::activated, this, [this](int index) {
        savePrefs(m_cubit->state().prefs.copyWith(m_codePage->itemData(index).toString()));
    });
    column->addWidget(pageLabel);
    column->addWidget(m_codePage);
    column->addWidget(note(QStringLiteral("Change only if accented letters print wrong.")));

    const auto box = [this, column](const QString &text, auto change) {
        auto *check = new QCheckBox(text);
        check->setAccessibleName(text);
        connect(check, &QCheckBox::toggled, this, [this, change](bool on) { savePrefs(change(on)); });
        column->addWidget(check);
        return check;
    };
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

    connect(m_cubit.get(), &HolderBase::changed, this, [this] { render(m_cubit->state()); });
    render(m_cubit->state());
    m_address->setFocus();
}

void PrinterChoiceDialog::render(const DirectPrintState &state)
{
    const QSignalBlocker a(m_codePage), b(m_drawer), c(m_logo), d(m_qr);
    const int page = m_codePage->findData(state.prefs.codePage);
    m_codePage->setCurrentIndex(page < 0 ? 0 : page);
    m_drawer->setChecked(state.prefs.openDrawer);
    m_logo->setChecked(state.prefs.logo);
    m_qr->setChecked(state.prefs.qr);
}

void PrinterChoiceDialog::savePrefs(PrinterPrefs prefs)
{
    // A refused write leaves the holder as it was: show its choices again rather than the click.
    auto task = [](QPointer<PrinterChoiceDialog> self, std::shared_ptr<DirectPrintCubit> cubit,
                   PrinterPrefs next) -> QCoro::Task<> {
        const bool stored = co_await cubit->savePrefs(next);
        if (!stored && self)
            self->render(cubit->state());
    }(this, m_cubit, std::move(prefs));
}

void PrinterChoiceDialog::printToAddress()
{
    const QString address = m_address->text().trimmed();
    if (address.isEmpty())
        return;
    QPointer<PrinterChoiceDialog> self(this);
    auto task = storeThenChoose(self, m_cubit, address, [self](std::shared_ptr<ReceiptTransport> transport) {
        if (!self)
            return;
        self->m_chosen = std::move(transport);
        self->accept();
    });
}

} // namespace orvane
