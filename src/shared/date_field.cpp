#include "shared/date_field.h"

#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/error_text.h"
#include "shared/format.h"
#include "shared/open_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvane {

namespace {

DateField::Picker &pickerOverride()
{
    static DateField::Picker picker;
    return picker;
}

// A key that types a character (Space too), as opposed to one that moves, picks or leaves.
bool typesText(const QKeyEvent *press)
{
    if (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = press->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// The calendar takes only its own keys: the arrows, Page Up and Down, Home and End move, Enter picks, Esc
// leaves. A typed character is refused with the calendar's message and is never read as part of a date;
// after one, Enter picks nothing until the user has moved to a day (the Enter most likely ended what was
// typed for another box). Space is the key that opens the calendar: held, it repeats into it, and one
// typed as it opens arrives there too; it is passed over, and Enter at once takes the day shown.
class CalendarKeys : public QObject
{
public:
    CalendarKeys(QLabel *message, QObject *parent)
        : QObject(parent)
        , m_message(message)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        if (key == Qt::Key_Space && !(press->modifiers() & ~Qt::KeypadModifier))
            return true;
        if (typesText(press)) {
            m_refused = true;
            m_message->show();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return m_refused;
        if (key != Qt::Key_Escape && key != Qt::Key_Tab && key != Qt::Key_Backtab)
            m_refused = false;
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_message;
    bool m_refused = false;
};

// The calendar over `field`; `picked` gets the day the user chose.
void openCalendar(QWidget *field, const QDate &start, std::function<void(const QDate &)> picked)
{
    auto *dialog = new QDialog(field);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setWindowTitle(QStringLiteral("Pick a date"));
    auto *layout = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    calendar->setSelectedDate(start.isValid() ? start : QDate::currentDate());
    calendar->setGridVisible(false);
    calendar->setDateEditEnabled(false); // typed digits would make a date of their own
    layout->addWidget(calendar);
    auto *message = new ErrorText(
        QStringLiteral("Move to a day with the arrow keys and press Enter, or Esc to leave."), dialog);
    message->setObjectName(QStringLiteral("refusedKey"));
    message->setWordWrap(true);
    message->hide();
    layout->addWidget(message);
    auto *keys = new CalendarKeys(message, dialog);
    calendar->installEventFilter(keys);
    for (QWidget *part : calendar->findChildren<QWidget *>())
        part->installEventFilter(keys);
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
    m_edit->setReadOnly(true);
    m_edit->setAccessibleName(label);
    m_edit->addAction(AppIcons::calendar(AppColors::muted()), QLineEdit::TrailingPosition);
    m_edit->installEventFilter(this);
    caption->setBuddy(m_edit);
    m_refused =
        new ErrorText(QStringLiteral("Pick the date from the calendar: press Space or click the box."), this);
    m_refused->setObjectName(QStringLiteral("refusedKey"));
    m_refused->setWordWrap(true);
    m_refused->hide();
    layout->addWidget(caption);
    layout->addWidget(m_edit);
    layout->addWidget(m_refused);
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

void DateField::pick(const QDate &day)
{
    if (!day.isValid())
        return;
    const QString iso = isoDate(day);
    m_refused->hide();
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
            // The box is read-only and would drop the character without a word.
            if (typesText(press)) {
                m_refused->show();
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut && !QApplication::activeModalWidget())
            m_refused->hide();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane

#include "moc_date_field.cpp"
