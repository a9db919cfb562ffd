#pragma once

#include "features/printing/thermal/mono_image.h"

#include <QByteArray>

#include <optional>

namespace orvane {

// The logo's picture bytes (PNG, JPEG, WebP where the plugin is present) as a 1-bit raster at most
// `maxWidth` dots wide and 160 high, laid over white paper and cut at half brightness. None when the bytes
// are no picture the decoders read.
std::optional<MonoImage> toMonoImage(const QByteArray &bytes, int maxWidth);

} // namespace orvane
