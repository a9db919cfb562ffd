#pragma once

#include <QLabel>

namespace orvane {

// A small muted line under a field.
class HelperText : public QLabel
{
    Q_OBJECT

public:
    explicit HelperText(const QString &text, QWidget *parent = nullptr);
};

} // namespace orvane
