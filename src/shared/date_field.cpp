#include "shared/date_field.h"

#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvane {

namespace {

DateField::Picker &pickerOverride()
{
    static DateField::Picker picker;
    return picker;
}

const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);

// The calendar over `field`; `picked` gets the day the user chose.
void openCalendar(QWidget *field, const QDate &start, std::function<void(const QDate &)> picked)
{
    auto *dialog = new QDialog(field);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setWindowTitle(QStringLiteral("Pick a date"));
    auto *layout = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(kFirstDay, kLastDay);
    calendar->setSelectedDate(start.isValid() ? start : QDate::currentDate());
    calendar->setGridVisible(false);
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    openDialog(dialog, field, [calendar, picked = std::move(picked)] { picked(calendar->selectedDate()); });
}

QString shown(const QString &iso)
{
    return iso.isEmpty() ? QString() : displayDateOr(iso);
}

// A day typed as it is shown ("15/11/2026", also "5/1/2026") or as eight digits ("15112026"); none when the
// text is not a whole date inside the calendar's range.
std::optional<QDate> typedDay(const QString &text)
{
    static const QRegularExpression withSlashes(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch match = withSlashes.match(text.trimmed());
    if (!match.hasMatch())
        match = digitsOnly.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!day.isValid() || day < kFirstDay || day > kLastDay)
        return std::nullopt;
    return day;
}

} // namespace

void DateField::setPickerForTests(Picker picker)
{
    pickerOverride() = std::move(picker);
}

DateField::DateField(const QString &label, const QString &value, Changed onChanged, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label, this);
    AppText::setRole(caption, AppText::Role::muted);
    m_edit = new QLineEdit(shown(value), this);
    // A date can be typed as it is shown; other characters are not taken.
    m_edit->setMaxLength(10);
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]{0,10}")), m_edit));
    m_edit->setAccessibleName(label);
    m_edit->addAction(AppIcons::calendar(AppColors::muted()), QLineEdit::TrailingPosition);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { takeTyped(); });
    caption->setBuddy(m_edit);
    layout->addWidget(caption);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
}

void DateField::setValue(const QString &isoDate)
{
    m_value = isoDate;
    m_edit->setText(shown(isoDate));
}

void DateField::openPicker()
{
    const QDate start = QDate::fromString(m_value, Qt::ISODate);
    if (pickerOverride()) {
        if (const auto picked = pickerOverride()(this, start))
            pick(*picked);
        return;
    }
    openCalendar(this, start, [this](const QDate &day) { pick(day); });
}

void DateField::takeTyped()
{
    const auto day = typedDay(m_edit->text());
    if (!day || isoDate(*day) == m_value)
        return;
    m_value = isoDate(*day);
    if (m_onChanged)
        m_onChanged(m_value);
}

void DateField::finishTyping()
{
    if (typedDay(m_edit->text())) {
        m_edit->setText(shown(m_value));
        return;
    }
    if (m_edit->text() == shown(m_value))
        return;
    // Half a date or no date at all: the field keeps its date and says how to type one.
    m_edit->setText(shown(m_value));
    showError(this, QStringLiteral("Type the date as dd/mm/yyyy, between 01/01/2000 and 01/01/2100."));
}

void DateField::pick(const QDate &day)
{
    if (!day.isValid())
        return;
    const QString iso = isoDate(day);
    setValue(iso);
    if (m_onChanged)
        m_onChanged(iso);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openPicker();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            // Alt+Down opens it as it opens any drop-down.
            const bool altDown = key == Qt::Key_Down && (press->modifiers() & Qt::AltModifier);
            if (key == Qt::Key_Space || key == Qt::Key_F4 || altDown) {
                openPicker();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                finishTyping();
        }
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Another window or a pop-up taking the keys does not end the typing.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                finishTyping();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane

#include "moc_date_field.cpp"
