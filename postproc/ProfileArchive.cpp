/*
 * Stores profile objects into a byte buffer and loads them back from a span. Objects are written
 * and read recursively: WriteObject and ReadObject handle the class record and then call the
 * object's Serialize, which comes back to the archive for its fields and nested objects. Both
 * directions must count classes and objects in exactly the same order, because a later class
 * reference is only a number in that count. Loading checks lengths, tags and indices before using
 * them and reports failures as ArchiveError.
 */
#include "postproc/ProfileArchive.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Utf16.h"
#include "postproc/TreeObject.h"

#include <cstring>

namespace mox::postproc {
namespace {

constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;
constexpr std::size_t kMaxClassName = 64;

} // namespace

ProfileArchive::ProfileArchive() : m_storing(true) {}

ProfileArchive::ProfileArchive(std::span<const std::uint8_t> bytes)
    : m_storing(false), m_in(bytes), m_loadMap(1, nullptr)
{}

void ProfileArchive::WriteByte(std::uint8_t v) { m_out.push_back(v); }

void ProfileArchive::WriteWord(std::uint16_t v)
{
    m_out.push_back(static_cast<std::uint8_t>(v));
    m_out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ProfileArchive::WriteDword(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ProfileArchive::WriteString(const std::string& text)
{
    std::string bytes;
    try {
        // Converted first, so that the length counts Windows-1252 bytes and a failed conversion
        // has written nothing.
        bytes = mox::text::utf8ToCp1252Strict(text);
    } catch (const text::EncodingError& e) {
        throw ArchiveError(ArchiveError::generic, e.what());
    }
    const std::size_t n = bytes.size();
    // Lengths up to 254 take one byte, up to 65533 a 0xFF and a WORD, longer ones 0xFF, 0xFFFF and
    // a DWORD: 300 is stored as FF 2C 01. 0xFFFE stays out of the WORD form because ReadString
    // takes it for the UTF-16 mark.
    if (n < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        if (n > 0xFFFFFFFEu)
            throw ArchiveError(ArchiveError::generic, "Text zu lang für das Profilarchiv");
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<std::uint32_t>(n));
    }
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

void ProfileArchive::WriteObject(const CTreeObject& object)
{
    // A profile object is written once, so only its class can be known already.
    const ProfileClass& cls = object.GetRuntimeClass();
    // 0 means the class is not stored yet, as indices start at 1.
    std::uint32_t classIndex = 0;
    for (const auto& [c, index] : m_storedClasses)
        if (c == &cls)
            classIndex = index;
    if (classIndex == 0) {
        WriteWord(kNewClassTag);
        WriteWord(cls.schema);
        const std::size_t len = std::strlen(cls.name);
        WriteWord(static_cast<std::uint16_t>(len));
        m_out.insert(m_out.end(), cls.name, cls.name + len);
        // The class takes its number first, the object the next one, and both before Serialize, so
        // that nested objects count on from there. In an empty archive the first object makes
        // class 1 and object 2; if it nests nothing, a second one of that class is written as
        // 0x8001 and takes 3.
        m_storedClasses.emplace_back(&cls, m_nextIndex++);
    } else if (classIndex < kBigObjectTag) {
        // Index 0x7FFF must not use this form: with the class bit it would become 0xFFFF, the tag
        // of a new class.
        WriteWord(static_cast<std::uint16_t>(kClassTag | classIndex));
    } else {
        WriteWord(kBigObjectTag);
        WriteDword(kBigClassTag | classIndex);
    }
    ++m_nextIndex;
    const_cast<CTreeObject&>(object).Serialize(*this);
}

void ProfileArchive::need(std::size_t n) const
{
    // m_pos stays within the input, so this subtraction cannot wrap, whereas m_pos + n might for a
    // huge n.
    if (m_in.size() - m_pos < n)
        throw ArchiveError(ArchiveError::endOfFile, "Unerwartetes Dateiende");
}

std::uint8_t ProfileArchive::ReadByte()
{
    need(1);
    return m_in[m_pos++];
}

std::uint16_t ProfileArchive::ReadWord()
{
    need(2);
    const auto v = static_cast<std::uint16_t>(m_in[m_pos] | (m_in[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

std::uint32_t ProfileArchive::ReadDword()
{
    need(4);
    std::uint32_t v = 0;
    // Without the cast the byte would be shifted as a signed int, and the top byte could run into
    // the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(m_in[m_pos + i]) << (8 * i);
    m_pos += 4;
    return v;
}

std::uint32_t ProfileArchive::readStringLength()
{
    const std::uint8_t b = ReadByte();
    if (b < 0xFF)
        return b;
    const std::uint16_t w = ReadWord();
    if (w < 0xFFFE)
        return w;
    // ReadString has already consumed a first mark, so one that arrives here is a second.
    if (w == 0xFFFE)
        throw ArchiveError(ArchiveError::generic, "Doppelte UTF-16-Markierung");
    return ReadDword();
}

std::string ProfileArchive::ReadString()
{
    // BYTE 0xFF, WORD 0xFFFE marks UTF-16 text; its length follows in the same scheme.
    std::size_t charSize = 1;
    std::size_t pos = m_pos;
    // Only looked at until all three bytes match, since a long 8-bit text starts with 0xFF too.
    // With fewer than three bytes left, the ordinary length read decides.
    if (m_in.size() - pos >= 3 && m_in[pos] == 0xFF && m_in[pos + 1] == 0xFE && m_in[pos + 2] == 0xFF) {
        m_pos += 3;
        charSize = 2;
    }
    // For UTF-16 text n counts 16-bit units, so a length of 5 takes 10 bytes.
    const std::uint64_t n = readStringLength();
    // The length is checked against the bytes that are there before anything is allocated.
    if (n * charSize > m_in.size() - m_pos)
        throw ArchiveError(ArchiveError::endOfFile, "Unerwartetes Dateiende");
    const auto bytes = m_in.subspan(m_pos, static_cast<std::size_t>(n * charSize));
    m_pos += bytes.size();
    if (charSize == 1)
        return text::cp1252ToUtf8(bytes);
    try {
        return text::utf16ToUtf8Strict(text::utf16FromLittleEndian(bytes));
    } catch (const text::EncodingError& e) {
        throw ArchiveError(ArchiveError::generic, e.what());
    }
}

const ProfileClass& ProfileArchive::readNewClass()
{
    const std::uint16_t schema = ReadWord();
    const std::uint16_t len = ReadWord();
    if (len >= kMaxClassName)
        throw ArchiveError(ArchiveError::badClass, "Unerwartete Objektklasse (Name zu lang)");
    need(len);
    const std::string name(reinterpret_cast<const char*>(m_in.data() + m_pos), len);
    m_pos += len;
    const ProfileClass* cls = FindProfileClass(name);
    if (!cls)
        throw ArchiveError(ArchiveError::badClass, "Unerwartete Objektklasse \"" + text::cp1252ToUtf8(name) + "\"");
    // The schema must be equal; older and newer numbers are both refused.
    if (schema != cls->schema)
        throw ArchiveError(ArchiveError::badSchema,
                           "Ungültige Schema-Nummer " + std::to_string(schema) + " der Klasse " + cls->name);
    return *cls;
}

std::unique_ptr<CTreeObject> ProfileArchive::ReadObject(Require required)
{
    const std::uint16_t wTag = ReadWord();
    std::uint32_t obTag;
    if (wTag == kBigObjectTag)
        obTag = ReadDword();
    else
        obTag = (std::uint32_t(wTag & kClassTag) << 16) | (wTag & kBigObjectTag);

    const ProfileClass* cls = nullptr;
    // Must be tested before the class bit: 0xFFFF carries that bit too and would pass for a
    // reference to class 0x7FFF.
    if (wTag == kNewClassTag) {
        cls = &readNewClass();
        if (m_loadMap.size() >= kMaxMapCount)
            throw ArchiveError(ArchiveError::badIndex, "Zu viele Objekte im Archiv");
        m_loadMap.push_back(cls);
    } else if (obTag & kBigClassTag) {
        const std::uint32_t index = obTag & ~kBigClassTag;
        // Objects stand in the map as null, so an index that names an object is refused like 0 or
        // one past the end.
        if (index == 0 || index >= m_loadMap.size() || !m_loadMap[index])
            throw ArchiveError(ArchiveError::badIndex, "Ungültiger Klassenverweis " + std::to_string(index));
        cls = m_loadMap[index];
    } else if (wTag == kNullTag && obTag == 0) {
        throw ArchiveError(ArchiveError::badIndex, "Leeres Objekt an Stelle eines Profilobjekts");
    } else {
        // The archive form of "the same object again": a profile object has one
        // place only, so this never belongs in a profile.
        throw ArchiveError(ArchiveError::badIndex, "Unerwarteter Objektverweis " + std::to_string(obTag));
    }

    if (required == Require::Section && !cls->isSection)
        throw ArchiveError(ArchiveError::badClass,
                           std::string("Unerwartete Objektklasse ") + cls->name + " an Stelle eines Abschnitts");
    std::unique_ptr<CTreeObject> object = cls->create();
    if (m_loadMap.size() >= kMaxMapCount)
        throw ArchiveError(ArchiveError::badIndex, "Zu viele Objekte im Archiv");
    // The object's slot is taken before Serialize, so that nested objects get later numbers, just
    // as WriteObject counted them.
    m_loadMap.push_back(nullptr);
    object->Serialize(*this);
    return object;
}

} // namespace mox::postproc
