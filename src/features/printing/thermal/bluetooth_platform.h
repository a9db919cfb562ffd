#pragma once

#include <functional>
#include <memory>

namespace orvane {

class BleClient;
class BleScanner;
class ClassicPrinterLink;

// Where the Bluetooth layers come from: each function makes a fresh link for one send or one search.
// Tests pass fakes; the program takes the platform's.
struct BluetoothLinks
{
    std::function<std::shared_ptr<BleClient>()> bleClient;
    std::function<std::shared_ptr<ClassicPrinterLink>()> classicLink;
    std::function<std::shared_ptr<BleScanner>()> scanner;

    bool complete() const { return bleClient && classicLink && scanner; }

    // QtBluetooth's where the build offers Bluetooth printing; empty functions elsewhere.
    static BluetoothLinks platform();
};

} // namespace orvane
