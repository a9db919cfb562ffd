#pragma once

#include <QDialog>

#include <memory>
#include <optional>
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

// Opens the dialog with the two ISO dates; the pair applied, or none when cancelled.
std::optional<std::pair<QString, QString>> showCompactRangePicker(QWidget *context, const QString &from,
                                                                  const QString &to);

} // namespace orvane
