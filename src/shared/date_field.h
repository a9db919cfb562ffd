#pragma once

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QLabel;

namespace orvane {

// A read-only looking input with a label and a calendar icon that shows a "yyyy-MM-dd" date as
// "dd/MM/yyyy". Clicking it, or Space, F4 or Alt+Down on it, opens a calendar limited to 1 January 2000 to
// 1 January 2100; a picked day reaches `onChanged` as "yyyy-MM-dd". Cancelling changes nothing. A date is
// only ever picked: a character typed into the box, or into the calendar, is refused with a message.
class DateField : public QWidget
{
    Q_OBJECT

public:
    using Changed = std::function<void(const QString &isoDate)>;

    DateField(const QString &label, const QString &value, Changed onChanged, QWidget *parent = nullptr);

    void setValue(const QString &isoDate);
    QString value() const { return m_value; }
    QLineEdit *editor() const { return m_edit; }

    // Opens the calendar (what a click does); a picked day reaches `onChanged` when the dialog closes.
    void openPicker();

    // Replaces the calendar dialog in tests: answers at once with the picked date or none.
    using Picker = std::function<std::optional<QDate>(QWidget *parent, const QDate &start)>;
    static void setPickerForTests(Picker picker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(const QDate &day);

    QString m_value;
    Changed m_onChanged;
    QLineEdit *m_edit;
    QLabel *m_refused; // shown when a character is typed into the box
};

} // namespace orvane
