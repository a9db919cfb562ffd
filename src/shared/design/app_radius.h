#pragma once

namespace orvane {

// Corner radii, all four corners alike.
struct AppRadius
{
    static constexpr int smAll = 6;
    static constexpr int mdAll = 8;
    static constexpr int lgAll = 10;
    static constexpr int pillAll = 20;
};

} // namespace orvane
