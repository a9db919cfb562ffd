#pragma once

#include <QString>

namespace orvane {

// The system clipboard's text. Tests put a fake in its place.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;

    // The system's own.
    static Clipboard &system();
};

} // namespace orvane
