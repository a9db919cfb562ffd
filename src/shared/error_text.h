#pragma once

#include <QLabel>

namespace orvane {

// A small line in the error colour.
class ErrorText : public QLabel
{
    Q_OBJECT

public:
    explicit ErrorText(const QString &text, QWidget *parent = nullptr);
};

} // namespace orvane
