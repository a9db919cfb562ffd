#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvane {

class KeyboardScope;

// Lays `page` edge to edge into `screen`, inside a keyboard scope named `name` in which the new-record key
// (Ctrl+N unless the user chose another) runs `onNewRecord`, as the page's add button does.
KeyboardScope *fillWithPage(QWidget *screen, const QString &name, QWidget *page,
                            std::function<void()> onNewRecord);

} // namespace orvane
