// The device's model name: the machine's product name from its firmware tables, else its host
// name; empty when neither can be read.
#pragma once

#include <filesystem>
#include <string>

namespace torva {

class DeviceModel {
public:
    static std::string Name();
    // The first line of `productFile` when it names a product, else the host name.
    static std::string Name(const std::filesystem::path& productFile);
};

}  // namespace torva
