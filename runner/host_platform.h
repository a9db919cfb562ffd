#pragma once

#include <QPoint>
#include <QSize>

#include <string>
#include <vector>

class QByteArray;
class QWidget;

// What the host program does differently per operating system; one source file per platform.
namespace orvane::host_platform {

// Before the application object exists: the console and COM on Windows.
void startProcess();
// After the message loop ended normally.
void endProcess();

// The command-line arguments as UTF-8 texts, without the program path. Read before the application object
// takes out the options it handles itself.
std::vector<std::string> readArguments(int argc, char **argv);

// Gives the hidden top-level window its native placement and frame: origin and size in logical pixels.
void prepareWindow(QWidget *window, QPoint origin, QSize size);

// A native message for the window; true when it was handled completely.
bool handleNativeEvent(QWidget *window, const QByteArray &eventType, void *message);

} // namespace orvane::host_platform
