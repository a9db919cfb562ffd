#pragma once

#include "shared/design/app_text.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace orvane {

// A read-only label over a value, the value in the tone given.
class InfoField : public QWidget
{
    Q_OBJECT

public:
    InfoField(const QString &label, const QString &value,
              std::optional<AppText::Role> valueTone = std::nullopt, QWidget *parent = nullptr);
    QString value() const;

private:
    QLabel *m_value;
};

} // namespace orvane
