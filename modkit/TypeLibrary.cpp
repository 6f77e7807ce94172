/*
 * Reads a module's type library from its text resource and writes or removes the registry keys
 * that publish it. fromResources finds the resource and hands its bytes to parse, which yields a
 * complete library or none. registerKeys and unregisterKeys both work from the parsed libid and
 * entries, so removing the keys needs a readable library just as writing them does.
 */
#include "modkit/TypeLibrary.h"

#include "platform/registry/Registry.h"

#include <sstream>

namespace mox::kit {

namespace {

using namespace mox::reg;

// The standard marshaller of automation interfaces.
constexpr const char* kPSDispatch = "{00020420-0000-0000-C000-000000000046}";

// Extraction with >> stops right before the separating space, so the leading spaces are cut here;
// spaces inside the help text stay.
std::string restOfLine(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    const auto from = rest.find_first_not_of(' ');
    return from == std::string::npos ? std::string() : rest.substr(from);
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::optional<TypeLibrary> TypeLibrary::parse(const std::vector<std::uint8_t>& data)
{
    std::string text(data.begin(), data.end());
    // A resource compiler may pad the data with zeros.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    // Only trailing zeros are padding: "ab\0\0" reads as "ab", while "a\0b" is taken for binary
    // data and refused.
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    TypeLibrary lib;
    bool haveLibrary = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream in(line);
        std::string kind;
        if (!(in >> kind))
            continue; // an empty line
        if (kind == "library") {
            std::string guid;
            // A second library line is refused like a cut one, since it would overwrite the name
            // and libid already read.
            if (haveLibrary || !(in >> lib.name >> guid >> lib.version) || lib.version != "1.0")
                return std::nullopt;
            const auto id = com::Guid::parse(guid);
            if (!id)
                return std::nullopt;
            lib.libid = *id;
            lib.help = restOfLine(in);
            haveLibrary = true;
        } else if (kind == "helpfile") {
            lib.helpFile = restOfLine(in);
        } else if (kind == "dispinterface" || kind == "interface" || kind == "coclass") {
            Entry e{kind, {}, {}, {}};
            std::string guid;
            if (!(in >> e.name >> guid))
                return std::nullopt;
            const auto id = com::Guid::parse(guid);
            if (!id)
                return std::nullopt;
            e.guid = *id;
            e.help = restOfLine(in);
            lib.entries.push_back(std::move(e));
        } else {
            return std::nullopt;
        }
    }
    // The library line may stand anywhere in the text, so its presence is checked at the end. Its
    // help string is required, while that of an entry may be empty.
    if (!haveLibrary || lib.help.empty())
        return std::nullopt;
    return lib;
}

std::optional<TypeLibrary> TypeLibrary::fromResources(const res::ResourceFile& resources, bool* present)
{
    const res::ResourceEntry* e = resources.find(res::ResId::fromText("TYPELIB"), res::ResId(std::uint16_t(1)));
    // Both a missing and a damaged resource return none; this flag lets the caller tell them
    // apart.
    if (present)
        *present = e != nullptr;
    return e ? parse(e->data) : std::nullopt;
}

std::string TypeLibrary::key() const { return "TypeLib\\" + libid.toString(); }

bool TypeLibrary::registerKeys(const std::string& modulePath) const
{
    const std::string version = key() + "\\" + this->version;
    bool ok = regSetString(HKEY_CLASSES_ROOT, version, "", help)
              && regSetString(HKEY_CLASSES_ROOT, version + "\\0\\linux64", "", modulePath)
              && regSetString(HKEY_CLASSES_ROOT, version + "\\FLAGS", "", "0")
              && regSetString(HKEY_CLASSES_ROOT, version + "\\HELPDIR", "", directoryOf(modulePath));
    for (const Entry& e : entries) {
        // Coclasses get no Interface key. After the first failed write the remaining entries are
        // passed over, and the keys written so far stay.
        if (!ok || e.kind == "coclass")
            continue;
        const std::string k = "Interface\\" + e.guid.toString();
        ok = regSetString(HKEY_CLASSES_ROOT, k, "", e.name)
             && regSetString(HKEY_CLASSES_ROOT, k + "\\TypeLib", "", libid.toString())
             && regSetString(HKEY_CLASSES_ROOT, k + "\\TypeLib", "Version", this->version)
             && regSetString(HKEY_CLASSES_ROOT, k + "\\ProxyStubClsid32", "", kPSDispatch);
    }
    return ok;
}

bool TypeLibrary::unregisterKeys() const
{
    bool ok = true;
    for (const Entry& e : entries) {
        const std::string k = "Interface\\" + e.guid.toString();
        // The deletion stands left of "&& ok" so that it runs even after an earlier failure;
        // swapped, one failure would leave all later keys behind. A key that is already absent is
        // no failure.
        if (e.kind != "coclass" && regKeyExists(HKEY_CLASSES_ROOT, k))
            ok = regDeleteTree(HKEY_CLASSES_ROOT, k) && ok;
    }
    if (regKeyExists(HKEY_CLASSES_ROOT, key()))
        ok = regDeleteTree(HKEY_CLASSES_ROOT, key()) && ok;
    return ok;
}

} // namespace mox::kit
