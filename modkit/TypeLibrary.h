#pragma once
// A module's type library as its own resources carry it (resource type
// "TYPELIB", id 1): UTF-8 text, one declaration per line, the help string the
// rest of the line:
//
//   library ARBOR60Lib {libid} 1.0 Arbor60 ActiveX-Steuerelement-Modul
//   helpfile Arbor60.hlp
//   dispinterface _DArbor60 {iid} Dispatch-Schnittstelle für Arbor60 Control
//   interface IMsgLog {iid} IMsgLog-Schnittstelle
//   coclass Arbor60 {clsid} Arbor60 Control
//
// Registering it writes, under HKEY_CLASSES_ROOT,
//   TypeLib\{libid}\1.0        (default) = the library's help string,
//                              0\linux64 = the module's path, FLAGS = "0",
//                              HELPDIR = the module's directory
//   Interface\{iid}            (default) = the interface's name,
//                              TypeLib = {libid} with Version = "1.0",
//                              ProxyStubClsid32 = the automation marshaller
// and unregistering removes exactly these keys.

#include "platform/automation/Guid.h"
#include "platform/resources/ResourceFile.h"

#include <optional>
#include <string>
#include <vector>

namespace mox::kit {

struct TypeLibrary {
    struct Entry {
        std::string kind; // "dispinterface", "interface" or "coclass"
        std::string name;
        com::Guid guid;
        std::string help;
    };
    std::string name;
    com::Guid libid;
    std::string version; // "1.0"
    std::string help;
    std::string helpFile;
    std::vector<Entry> entries;

    // None for text that is not such a library (an unknown or incomplete
    // declaration, a GUID that does not read, no library line).
    static std::optional<TypeLibrary> parse(const std::vector<std::uint8_t>& data);
    // The library of the resources; none when they carry none or it is damaged.
    static std::optional<TypeLibrary> fromResources(const res::ResourceFile& resources, bool* present = nullptr);

    std::string key() const; // TypeLib\{libid}
    bool registerKeys(const std::string& modulePath) const;
    // True when nothing of it is left.
    bool unregisterKeys() const;
};

} // namespace mox::kit
