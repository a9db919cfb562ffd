/*
 * Edits a document's transport details and hands them to a callback on request. The constructor
 * spreads a Transport over the fields; a click on the save button gathers them again through
 * transport(), which passes the plain texts to the static parse(). No copy of the original
 * Transport is kept, so what is saved comes from the widgets alone. parse() touches no widget and
 * can be used without a form.
 */
#include "features/integrations/transport_form.h"

#include "shared/design/app_buttons.h"
#include "shared/labelled_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Blank text counts as absent: "   " gives no value, while " AB12 " gives "AB12".
std::optional<QString> present(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

Transport TransportForm::parse(const QString &mode, const QString &vehicleNo, const QString &distance,
                               const QString &transporterId, const QString &transporterName,
                               const QString &docNo, const QString &docDate)
{
    Transport t;
    // An empty mode becomes road, so the result always has a mode.
    t.mode = mode.isEmpty() ? u"road"_s : mode;
    t.vehicleNo = present(vehicleNo);
    t.transporterId = present(transporterId);
    t.transporterName = present(transporterName);
    t.docNo = present(docNo);
    t.docDate = present(docDate);
    // At most nine digits are accepted, which keeps the conversion to a 64-bit number from
    // overflowing. " 120 " is trimmed and gives 120; "12.5", "-3", an empty text or ten digits
    // leave the distance absent, without an error.
    static const QRegularExpression whole(u"^\\d{1,9}$"_s);
    const QString km = distance.trimmed();
    if (whole.match(km).hasMatch())
        t.distanceKm = km.toLongLong();
    return t;
}

TransportForm::TransportForm(const Transport &transport, bool busy,
                             std::function<void(const Transport &)> save, QWidget *parent)
    : QWidget(parent)
    , m_save(std::move(save))
{
    setObjectName(u"transportForm"_s);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_mode = new QComboBox;
    m_mode->setObjectName(u"mode"_s);
    // The label is only for display; the lower-case value is stored as item data, and that is what
    // transport() reads back.
    for (const auto &[label, value] : {std::pair {u"Road"_s, u"road"_s}, std::pair {u"Rail"_s, u"rail"_s},
                                       std::pair {u"Air"_s, u"air"_s}, std::pair {u"Ship"_s, u"ship"_s}})
        m_mode->addItem(label, value);
    // findData() gives -1 for a mode not in the list. Road is then selected, and a later save
    // returns road.
    const int index = m_mode->findData(transport.mode.value_or(u"road"_s));
    m_mode->setCurrentIndex(index < 0 ? 0 : index);
    const auto line = [](const QString &name, const std::optional<QString> &text) {
        auto *edit = new QLineEdit(text.value_or(QString()));
        edit->setObjectName(name);
        return edit;
    };
    m_vehicle = line(u"vehicleNo"_s, transport.vehicleNo);
    // textEdited fires for the user's typing but not for setText(), so the handler does not call
    // itself. setText() moves the cursor to the end, hence the saved position: typing b after the
    // A of "A12" gives "Ab12" with the cursor at 2, then "AB12" with the cursor back at 2.
    connect(m_vehicle, &QLineEdit::textEdited, m_vehicle, [this](const QString &text) {
        const int at = m_vehicle->cursorPosition();
        m_vehicle->setText(text.toUpper());
        m_vehicle->setCursorPosition(at);
    });
    // An absent distance becomes an empty field, not 0, and parse() turns that back into absent.
    m_distance = line(u"distanceKm"_s,
                      transport.distanceKm ? std::optional<QString>(QString::number(*transport.distanceKm))
                                           : std::nullopt);
    m_distance->setInputMethodHints(Qt::ImhDigitsOnly);
    m_transporterId = line(u"transporterId"_s, transport.transporterId);
    m_transporterName = line(u"transporterName"_s, transport.transporterName);
    m_docNo = line(u"docNo"_s, transport.docNo);
    m_docDate = line(u"docDate"_s, transport.docDate);
    m_docDate->setPlaceholderText(u"yyyy-mm-dd"_s);

    grid->addWidget(labelledColumn(u"Transport mode"_s, m_mode, this), 0, 0, 1, 2);
    grid->addWidget(labelledColumn(u"Vehicle number"_s, m_vehicle, this), 1, 0);
    grid->addWidget(labelledColumn(u"Distance (km)"_s, m_distance, this), 1, 1);
    grid->addWidget(labelledColumn(u"Transporter GSTIN"_s, m_transporterId, this), 2, 0);
    grid->addWidget(labelledColumn(u"Transporter name"_s, m_transporterName, this), 2, 1);
    grid->addWidget(labelledColumn(u"Transport doc no."_s, m_docNo, this), 3, 0);
    grid->addWidget(labelledColumn(u"Doc date"_s, m_docDate, this), 3, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_saveButton = new QPushButton(u"Save transport details"_s, this);
    m_saveButton->setObjectName(u"saveTransport"_s);
    m_saveButton->setAutoDefault(false);
    AppButtons::apply(m_saveButton, AppButtons::Style::text);
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a form made without a callback ignores
        // the click.
        if (m_save)
            m_save(this->transport());
    });
    row->addWidget(m_saveButton);
    grid->addLayout(row, 4, 0, 1, 2);
    // Needs m_saveButton, so it comes after the button is made.
    setBusy(busy);
}

Transport TransportForm::transport() const
{
    return parse(m_mode->currentData().toString(), m_vehicle->text(), m_distance->text(),
                 m_transporterId->text(), m_transporterName->text(), m_docNo->text(), m_docDate->text());
}

// Only saving is blocked; the fields can still be edited while busy.
void TransportForm::setBusy(bool busy)
{
    m_saveButton->setEnabled(!busy);
}

} // namespace orvane

#include "moc_transport_form.cpp"
