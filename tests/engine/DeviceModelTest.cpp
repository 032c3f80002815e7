// The device's model name from a product-name file, and the host name where firmware left none.
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/DeviceModel.h"
#include "engine/TempFolder.h"

namespace torva::test {
namespace {

std::string HostName() {
    char name[257] = {};
    gethostname(name, 256);
    return name;
}

TEST(DeviceModelTest, ProductNameElseHostName) {
    TempFolder folder("torva-devicemodel");
    struct Case {
        const char* what;
        const char* content;  // null: no file
        std::string name;
    };
    const Case cases[] = {
        {"a product name, its line end and spaces trimmed", "ThinkPad X13 Gen 2  \r\nsecond\n",
         "ThinkPad X13 Gen 2"},
        {"firmware's placeholder", "To be filled by O.E.M.\n", HostName()},
        {"an empty file", "", HostName()},
        {"no file", nullptr, HostName()},
    };
    for (const Case& c : cases) {
        const auto path = folder.path() / "product_name";
        std::filesystem::remove(path);
        if (c.content) std::ofstream(path) << c.content;
        EXPECT_EQ(DeviceModel::Name(path), c.name) << c.what;
    }
}

}  // namespace
}  // namespace torva::test
