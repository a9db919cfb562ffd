/*
 * Builds the printer search dialog and keeps its widgets in step with the state of the scan. Each
 * state goes through render, which shows the progress, the error or the hint and rebuilds the list
 * when the devices changed. The shown devices are kept in row order beside the list, so that
 * activating a row finds its device by number, stores it as the choice and accepts the dialog.
 */
#include "features/printing/bluetooth_picker.h"

#include "features/printing/thermal/ble_scanner.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/gradient_progress_bar.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

BluetoothPicker::BluetoothPicker(std::shared_ptr<BleScanner> scanner, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::make_shared<ScanCubit>(std::move(scanner)))
{
    setWindowTitle(u"Choose a Bluetooth printer"_s);
    setFixedWidth(360);
    auto *column = new QVBoxLayout(this);
    m_progress = new GradientProgressBar(3, this);
    column->addWidget(m_progress);
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    AppText::setRole(m_error, AppText::Role::negative);
    column->addWidget(m_error);
    m_empty =
        new QLabel(u"No printers found. Switch the printer on, keep it close, and search again."_s, this);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(u"Bluetooth printers"_s);
    m_list->setIconSize(QSize(24, 24));
    m_list->setMinimumHeight(160);
    column->addWidget(m_list, 1);
    // row() gives -1 for an item that is not in the list. The choice is stored before accept(), so
    // that whoever handles the closing already finds it in chosen().
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row < 0 || row >= m_shown.size())
            return;
        m_chosen = m_shown.at(row);
        accept();
    });

    auto *buttons = new QDialogButtonBox(this);
    m_again = buttons->addButton(u"Search again"_s, QDialogButtonBox::ActionRole);
    m_again->setAccessibleName(u"Search again"_s);
    m_again->setAutoDefault(false);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setAccessibleName(u"Cancel"_s);
    cancel->setAutoDefault(false); // Enter on a printer chooses it, never cancels
    connect(m_again, &QPushButton::clicked, this, [this] { m_cubit->scan(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // Bound after the widgets are made, because render touches them; the direct call shows the
    // state the scan is already in.
    m_cubit.bind(this, &BluetoothPicker::render);
    render(m_cubit->state());
    m_list->setFocus();
}

BluetoothPicker::~BluetoothPicker() = default;

void BluetoothPicker::render(const ScanState &state)
{
    m_progress->setVisible(state.scanning);
    m_error->setVisible(state.error.has_value());
    m_error->setText(state.error.value_or(QString()));
    m_empty->setVisible(!state.scanning && !state.error && state.devices.isEmpty());
    m_again->setEnabled(!state.scanning);

    // Names are compared besides the devices themselves, so that a printer whose name changed gets
    // its row redrawn. An equal list is left alone, which keeps the highlight while just the
    // progress or the error changes.
    bool same = m_shown.size() == state.devices.size();
    for (qsizetype i = 0; same && i < m_shown.size(); ++i)
        same = m_shown[i] == state.devices[i] && m_shown[i].name == state.devices[i].name;
    if (same)
        return;
    // Keep the highlighted printer highlighted when the list grows under the user's keys.
    const int current = m_list->currentRow();
    // Read from the old devices, so this has to come before m_shown is replaced; a current row of
    // -1 gives no highlight to restore.
    const std::optional<BluetoothPrinterInfo> highlighted =
        current >= 0 && current < m_shown.size() ? std::optional(m_shown.at(current)) : std::nullopt;
    m_shown = state.devices;
    m_list->clear();
    for (const BluetoothPrinterInfo &printer : m_shown) {
        const QString kind = printer.classic ? u"Paired"_s : u"Bluetooth Low Energy"_s;
        auto *item =
            new QListWidgetItem(AppIcons::named(printer.classic ? u"bluetooth_connected"_s : u"bluetooth"_s),
                                printer.name + u'\n' + kind);
        item->setData(Qt::AccessibleTextRole, QString(printer.name + u", "_s + kind));
        m_list->addItem(item);
        if (highlighted && *highlighted == printer)
            m_list->setCurrentItem(item);
    }
    // With no highlight restored, the first printer becomes current, so that Enter has a row to
    // act on.
    if (m_list->currentRow() < 0 && m_list->count() > 0)
        m_list->setCurrentRow(0);
}

} // namespace orvane

#include "moc_bluetooth_picker.cpp"
