#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QPushButton;

namespace orvane {

class DateField;
template<typename T>
class ValueCubit;

// The "Select period" dialog: a "From" and a "To" date; "Apply" is disabled while "To" is before "From".
class CompactRangePicker : public QDialog
{
    Q_OBJECT

public:
    using Range = std::pair<QString, QString>;

    CompactRangePicker(const QString &from, const QString &to, QWidget *parent = nullptr);
    ~CompactRangePicker() override;

    Range range() const;
    DateField *fromField() const { return m_from; }
    DateField *toField() const { return m_to; }
    QPushButton *applyButton() const { return m_apply; }
    QString errorText() const;

private:
    void render();

    std::shared_ptr<ValueCubit<Range>> m_pair;
    DateField *m_from;
    DateField *m_to;
    QLabel *m_error;
    QPushButton *m_apply;
};

// Opens the dialog over `context` with the two ISO dates and returns it (it deletes itself when closed).
// `onApplied` gets the pair when "Apply" closes it, and only while `context` exists; Cancel, Escape or the
// lock closing it call nothing.
CompactRangePicker *showCompactRangePicker(QWidget *context, const QString &from, const QString &to,
                                           std::function<void(const CompactRangePicker::Range &)> onApplied);

} // namespace orvane
