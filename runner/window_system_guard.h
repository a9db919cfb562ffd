#pragma once

namespace orvane {

// While it lives, a window system that cannot be reached (Qt ends the process when no platform can be
// initialised) ends the program with exit code 1 and its message on standard error, instead of a crash.
class WindowSystemGuard
{
public:
    WindowSystemGuard();
    ~WindowSystemGuard();
    WindowSystemGuard(const WindowSystemGuard &) = delete;
    WindowSystemGuard &operator=(const WindowSystemGuard &) = delete;

    // Stops guarding: from now on fatal messages take Qt's usual course.
    void release();

private:
    bool m_active = true;
};

} // namespace orvane
