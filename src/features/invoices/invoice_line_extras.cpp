/*
 * Builds the strip of optional fields under one invoice line and runs the two stock pickers that
 * can fill it. Typed text goes to the cubit tagged with the row's uid, and render() carries the
 * cubit's state back into the widgets, so the cubit stays the owner of the values. A picker button
 * finds the line's item and starts a coroutine, which waits for the stock list and then opens a
 * dialog whose callback hands the choice to the cubit. The row or the cubit may go away during
 * that wait, so the coroutines work from a QPointer and a shared_ptr instead of this.
 */
#include "features/invoices/invoice_line_extras.h"

#include "data/models/stock.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_parts.h"
#include "features/invoices/seeded_line_edit.h"
#include "shared/app_icons.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/format.h"
#include "shared/open_dialog.h"
#include "shared/selection_cubit.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The button shows only an icon and both pickers share one tooltip, so the accessible name is what
// tells them apart for a screen reader.
QPushButton *pickButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(AppIcons::named(u"checklist"_s), QString(), parent);
    button->setToolTip(u"Pick from stock"_s);
    button->setAccessibleName(name);
    // Inside a dialog a push button is auto-default, and Enter in a nearby field could then click
    // it.
    button->setAutoDefault(false);
    AppButtons::apply(button, AppButtons::Style::compactIcon);
    return button;
}

// Both pickers look stock up by item id, so a line whose name was typed without picking an item
// gets no picker, whatever the document type.
bool pickerShown(const InvoiceFormState &s, const LineDraft &line)
{
    return (s.kind.type == u"sale"_s || s.kind.type == u"debit_note"_s) && line.itemId.has_value();
}

// Joins only the parts the batch has. With neither expiry nor MRP the result is empty, which
// runBatchPicker() tests to leave out the second text line.
QString batchSubtitle(const ItemBatch &batch)
{
    QStringList parts;
    if (batch.expiryDate)
        parts << u"Expires "_s + displayDateOr(batch.expiryDate);
    if (batch.mrp)
        parts << u"MRP "_s + money(batch.mrp);
    return parts.join(u" · "_s);
}

} // namespace

// Creates every field once, whatever the settings are; render() later only shows, hides and fills
// them. The callbacks read m_uid rather than a position, so they still reach the right line after
// lines above it are removed.
InvoiceLineExtras::InvoiceLineExtras(InvoiceFormCubit &cubit, int uid, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_uid(uid)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(32, 0, 0, 4);

    m_batchRow = new QWidget(this);
    auto *batchLayout = new QHBoxLayout(m_batchRow);
    batchLayout->setContentsMargins(0, 0, 0, 0);
    m_batch = new SeededLineEdit(
        u"Batch No."_s, [this](const QString &t) { m_cubit.lineBatchChanged(m_uid, t); }, m_batchRow);
    batchLayout->addWidget(invoice_form::labelled(u"Batch No."_s, m_batch, m_batchRow));
    m_batchPick = pickButton(u"Pick a batch from stock"_s, m_batchRow);
    batchLayout->addWidget(m_batchPick, 0, Qt::AlignBottom);
    connect(m_batchPick, &QPushButton::clicked, this, &InvoiceLineExtras::pickBatch);
    m_expiry = new QPushButton(AppIcons::named(u"calendar_today"_s), u"Expiry"_s, m_batchRow);
    m_expiry->setAccessibleName(u"Expiry"_s);
    m_expiry->setAutoDefault(false);
    AppButtons::apply(m_expiry, AppButtons::Style::outlined);
    batchLayout->addWidget(m_expiry, 0, Qt::AlignBottom);
    connect(m_expiry, &QPushButton::clicked, this, &InvoiceLineExtras::pickExpiry);
    // This field stays hidden and out of the layout. It holds the date and supplies the calendar,
    // while the m_expiry button is the part the user sees and clicks.
    m_expiryPicker = new DateField(
        u"Expiry"_s, QString(), [this](const QString &date) { m_cubit.lineExpiryChanged(m_uid, date); },
        this);
    m_expiryPicker->hide();
    layout->addWidget(m_batchRow);

    m_mrp = new SeededLineEdit(
        u"MRP"_s, [this](const QString &t) { m_cubit.lineMrpChanged(m_uid, t); }, this);
    m_mrp->makeNumeric();
    m_mrp->setPrefix(u"₹ "_s);
    m_mrpBox = invoice_form::labelled(u"MRP"_s, m_mrp, this);
    layout->addWidget(m_mrpBox);

    m_cess = new SeededLineEdit(
        u"Cess %"_s, [this](const QString &t) { m_cubit.lineCessRateChanged(m_uid, t); }, this);
    m_cess->makeNumeric();
    m_cessBox = invoice_form::labelled(u"Cess %"_s, m_cess, this);
    layout->addWidget(m_cessBox);

    m_serialRow = new QWidget(this);
    auto *serialLayout = new QHBoxLayout(m_serialRow);
    serialLayout->setContentsMargins(0, 0, 0, 0);
    m_serials = new SeededLineEdit(
        u"Serial no. / IMEI"_s, [this](const QString &t) { m_cubit.lineSerialsChanged(m_uid, t); },
        m_serialRow);
    m_serials->setPlaceholderText(u"one per unit, comma-separated"_s);
    serialLayout->addWidget(invoice_form::labelled(u"Serial no. / IMEI"_s, m_serials, m_serialRow), 1);
    m_serialPick = pickButton(u"Pick serial numbers from stock"_s, m_serialRow);
    serialLayout->addWidget(m_serialPick, 0, Qt::AlignBottom);
    connect(m_serialPick, &QPushButton::clicked, this, &InvoiceLineExtras::pickSerials);
    layout->addWidget(m_serialRow, 1);
    layout->addStretch();
}

void InvoiceLineExtras::render(const InvoiceFormState &s, const LineDraft &line)
{
    const FirmSettings &settings = s.settings;
    const QString prefix = QString::number(line.uid);
    const QString rev = QString::number(line.rowRev);
    m_batchRow->setVisible(settings.batchTrackingEnabled);
    m_batch->seed(prefix + u"-batch-"_s + rev, line.batchNo);
    // The button sits inside m_batchRow, so it appears only when batch tracking is on as well.
    m_batchPick->setVisible(pickerShown(s, line));
    m_expiry->setText(line.expiryDate ? u"Expiry "_s + displayDateOr(line.expiryDate) : u"Expiry"_s);
    // A line without an expiry date gives the picker an empty string, the value pickExpiry()
    // checks for.
    m_expiryPicker->setValue(line.expiryDate.value_or(QString()));
    m_mrpBox->setVisible(settings.mrpEnabled);
    m_mrp->seed(prefix + u"-mrp-"_s + rev, line.mrp);
    // Cess needs its own setting and GST switched on for the document; either one alone leaves the
    // box hidden.
    m_cessBox->setVisible(settings.cessEnabled && s.gstEnabled);
    m_cess->seed(prefix + u"-cess-"_s + rev, line.cessRate ? numText(*line.cessRate) : QString());
    m_serialRow->setVisible(settings.serialTrackingEnabled && s.isPaymentKind());
    m_serials->seed(prefix + u"-serial-"_s + rev, line.serialNos);
    m_serialPick->setVisible(pickerShown(s, line));
}

void InvoiceLineExtras::pickExpiry()
{
    // An unset date opens the calendar at today. This fills the hidden picker, and the next
    // render() puts the line's own date back into it.
    if (m_expiryPicker->value().isEmpty())
        m_expiryPicker->setValue(QDate::currentDate().toString(Qt::ISODate));
    m_expiryPicker->openPicker();
}

// Looks the line up in the cubit's present state at the moment of the click, so the item id is the
// current one. A line that is gone or has no item opens nothing.
void InvoiceLineExtras::pickBatch()
{
    for (const LineDraft &line : m_cubit.state().lines) {
        if (line.uid == m_uid && line.itemId) {
            // The shared_ptr keeps the cubit alive while the coroutine is suspended; the cast is
            // needed because shared_from_this() yields a base class pointer.
            auto task =
                runBatchPicker(this, std::static_pointer_cast<InvoiceFormCubit>(m_cubit.shared_from_this()),
                               m_uid, *line.itemId);
            // A QCoro task starts at once and runs on after its Task object is destroyed, so the
            // result can be dropped here.
            Q_UNUSED(task);
        }
    }
}

// Follows the same path as pickBatch(): find the line by uid, require an item, then leave the rest
// to the coroutine.
void InvoiceLineExtras::pickSerials()
{
    for (const LineDraft &line : m_cubit.state().lines) {
        if (line.uid == m_uid && line.itemId) {
            auto task =
                runSerialPicker(this, std::static_pointer_cast<InvoiceFormCubit>(m_cubit.shared_from_this()),
                                m_uid, *line.itemId);
            Q_UNUSED(task);
        }
    }
}

// Static, with its arguments taken by value, because they must live in the coroutine frame across
// the co_await. A reference to the caller's line or item id could dangle by the time it resumes.
QCoro::Task<> InvoiceLineExtras::runBatchPicker(QPointer<InvoiceLineExtras> self,
                                                std::shared_ptr<InvoiceFormCubit> cubit, int uid,
                                                QString itemId)
{
    const QList<ItemBatch> batches = co_await cubit->batchesOf(itemId);
    // The user may have removed the row or left the form while stock was loading. Without this
    // test the dialog would get a null parent, or its result would go to a closed cubit.
    if (!self || cubit->isClosed())
        co_return;
    auto *dialog = new QDialog(self);
    dialog->setObjectName(u"batchPicker"_s);
    dialog->setWindowTitle(u"Choose a batch"_s);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(u"Choose a batch"_s, dialog);
    AppText::setRoles(title, {AppText::Role::subheading, AppText::Role::strong});
    layout->addWidget(title);
    if (batches.isEmpty()) {
        layout->addWidget(new QLabel(u"No batch of this item has stock."_s, dialog));
    } else {
        auto *list = new QListWidget(dialog);
        list->setAccessibleName(u"Batches"_s);
        for (const ItemBatch &batch : batches) {
            const QString subtitle = batchSubtitle(batch);
            // One entry reads "Batch", the number, the optional subtitle on a second line, then a
            // tab and the quantity in stock.
            auto *entry = new QListWidgetItem(u"Batch "_s + batch.batchNo
                                              + (subtitle.isEmpty() ? QString() : u"\n"_s + subtitle)
                                              + u"\t"_s + qty(batch.quantity));
            // Replaces the line break and tab with a plain comma for screen readers, and leaves
            // the subtitle out.
            entry->setData(Qt::AccessibleTextRole,
                           QString(u"Batch "_s + batch.batchNo + u", "_s + qty(batch.quantity)));
            list->addItem(entry);
        }
        // With the first batch current, the keyboard can accept it straight away. The dialog has
        // no OK button: activating or clicking an entry accepts it.
        list->setCurrentRow(0);
        layout->addWidget(list);
        QObject::connect(list, &QListWidget::itemActivated, dialog, [dialog] { dialog->accept(); });
        QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog] { dialog->accept(); });
        // Set only when there are batches, so the callback below finds a null list in the empty
        // case and returns.
        dialog->setProperty("list", QVariant::fromValue<QObject *>(list));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The callback holds the cubit weakly, so an open dialog does not keep a finished form alive.
    std::weak_ptr<InvoiceFormCubit> weak = cubit;
    openDialog(dialog, self, [dialog, weak, uid, batches] {
        auto *list = qobject_cast<QListWidget *>(dialog->property("list").value<QObject *>());
        auto holder = weak.lock();
        // Entries were added in the order of batches and the list is not sorted, so the row number
        // is also the index into the captured copy.
        if (!list || !holder || list->currentRow() < 0 || list->currentRow() >= batches.size())
            return;
        holder->lineBatchPicked(uid, batches.at(list->currentRow()));
    });
}

// Runs like runBatchPicker(), but allows several choices, which are kept in a selection object
// shared by the title, the check boxes and the callback.
QCoro::Task<> InvoiceLineExtras::runSerialPicker(QPointer<InvoiceLineExtras> self,
                                                 std::shared_ptr<InvoiceFormCubit> cubit, int uid,
                                                 QString itemId)
{
    const QStringList inStock = co_await cubit->serialsOf(itemId);
    if (!self || cubit->isClosed())
        co_return;
    // Read after the wait, so serials typed while stock was loading are already ticked.
    QStringList current;
    for (const LineDraft &line : cubit->state().lines) {
        if (line.uid == uid)
            current = line.serials();
    }
    auto *dialog = new QDialog(self);
    dialog->setObjectName(u"serialPicker"_s);
    auto selection = std::make_shared<SelectionCubit<QString>>(current);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(dialog);
    title->setObjectName(u"title"_s);
    AppText::setRoles(title, {AppText::Role::subheading, AppText::Role::strong});
    layout->addWidget(title);
    const auto retitle = [dialog, title, selection] {
        const QString text =
            u"Serial numbers in stock ("_s + QString::number(selection->state().size()) + u" chosen)"_s;
        title->setText(text);
        dialog->setWindowTitle(text);
    };
    retitle();
    // retitle holds a shared_ptr to the very object that emits the signal. The dialog as context
    // ends that cycle, since Qt drops the connection when the dialog is destroyed.
    QObject::connect(selection.get(), &HolderBase::changed, dialog, retitle);
    if (inStock.isEmpty()) {
        layout->addWidget(new QLabel(u"No serial numbers of this item are in stock."_s, dialog));
    } else {
        auto *scroll = new QScrollArea(dialog);
        scroll->setWidgetResizable(true);
        // Needs no parent here, as setWidget() below gives it to the scroll area.
        auto *boxes = new QWidget;
        auto *boxesLayout = new QVBoxLayout(boxes);
        for (const QString &serial : inStock) {
            auto *check = new QCheckBox(serial, boxes);
            // The tick is set before toggled is connected. In the other order the initial tick
            // would call toggle() on a serial already selected.
            check->setChecked(selection->contains(serial));
            QObject::connect(check, &QCheckBox::toggled, dialog,
                             [selection, serial] { selection->toggle(serial); });
            boxesLayout->addWidget(check);
        }
        boxesLayout->addStretch();
        scroll->setWidget(boxes);
        layout->addWidget(scroll);
    }
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
    buttons->addButton(u"Use These"_s, QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // The captured pointer keeps the selection alive as long as the dialog, and it is closed when
    // the dialog goes.
    QObject::connect(dialog, &QObject::destroyed, selection.get(), [selection] { selection->close(); });
    std::weak_ptr<InvoiceFormCubit> weak = cubit;
    openDialog(dialog, self, [weak, uid, inStock, selection] {
        auto holder = weak.lock();
        if (!holder)
            return;
        // Walking the stock list gives the result stock order, not click order: with A, B, C in
        // stock, ticking C and then A yields A, C.
        QStringList chosen;
        for (const QString &serial : inStock) {
            if (selection->contains(serial))
                chosen << serial;
        }
        holder->lineSerialsPicked(uid, chosen);
    });
}

} // namespace orvane

#include "moc_invoice_line_extras.cpp"
