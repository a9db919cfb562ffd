#pragma once

#include <QString>

#include <string>
#include <vector>

namespace orvane {

// What the host needs to start the application library.
struct HostProject
{
    // The application library; a relative path is taken from the folder that holds the program.
    QString applicationLibrary;
    // The arguments for the library's entry point: UTF-8, without the program path.
    std::vector<std::string> entryPointArguments;
};

} // namespace orvane
