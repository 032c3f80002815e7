// Reads the model name from the system.
#include "engine/DeviceModel.h"

#include <fstream>

#include <unistd.h>

namespace torva {

namespace {

constexpr std::size_t kNameLimit = 256;

// Firmware that leaves the field unset fills it with words like these.
bool Placeholder(const std::string& name) {
    return name.empty() || name == "To be filled by O.E.M." || name == "System Product Name" ||
           name == "Default string";
}

std::string HostName() {
    char name[kNameLimit + 1] = {};
    if (gethostname(name, kNameLimit) != 0) return {};
    return std::string(name);
}

}  // namespace

std::string DeviceModel::Name() {
    return Name("/sys/class/dmi/id/product_name");
}

std::string DeviceModel::Name(const std::filesystem::path& productFile) {
    std::ifstream in(productFile);
    std::string line;
    if (in && std::getline(in, line)) {
        if (line.size() > kNameLimit) line.resize(kNameLimit);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!Placeholder(line)) return line;
    }
    return HostName();
}

}  // namespace torva
