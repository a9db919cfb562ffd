#pragma once

#include <QString>

namespace orvane {

// The two short number forms of chart axes.
enum class CompactStyle {
    interfaceLocale, // 1.2K, 3.4M, 1.5B, 2T
    indian, // 1.2T (thousand), 3.4L (lakh), 1.5Cr (crore), then TCr and LCr
};

// A number in its short form with at most one decimal, rounded half to even: 999 stays "999", 1234 gives
// "1.2K" (or "1.2T"), 999999 gives "1M" (or "10L"); a negative number keeps its sign.
QString compactNumber(double value, CompactStyle style = CompactStyle::interfaceLocale);

} // namespace orvane
