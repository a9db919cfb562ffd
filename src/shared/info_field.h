#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvane {

// A read-only label over a value.
class InfoField : public QWidget
{
    Q_OBJECT

public:
    InfoField(const QString &label, const QString &value, std::optional<QColor> valueColor = std::nullopt,
              QWidget *parent = nullptr);
    QString value() const;

private:
    QLabel *m_value;
};

} // namespace orvane
