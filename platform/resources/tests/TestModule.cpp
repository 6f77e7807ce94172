// A module with embedded resources that reads them from its own file.
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"
#include "platform/system/OwnModule.h"

#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) const char* moxResTestModulePath()
{
    static const std::string path = mox::sys::OwnModulePath();
    return path.c_str();
}

// Copies string `id` (German) of the module's own resources into buf; -1 when missing.
extern "C" __attribute__((visibility("default"))) int moxResTestOwnString(unsigned id, char* buf, int size)
{
    mox::res::ResourceFile own;
    if (!mox::res::loadOwnModuleResources(own))
        return -1;
    const auto text = mox::res::readString(own, id, 0x0407);
    if (!text || size <= 0)
        return -1;
    std::strncpy(buf, text->c_str(), static_cast<std::size_t>(size) - 1);
    buf[size - 1] = 0;
    return static_cast<int>(text->size());
}
