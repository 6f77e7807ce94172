#pragma once
// The object archive that profile files are made of: little-endian integers,
// length-prefixed 8-bit texts and objects preceded by their class record.
//
// Class records: WORD 0xFFFF, WORD schema, WORD name length and the name for
// the first object of a class; WORD 0x8000 | index for later ones, or WORD
// 0x7FFF and DWORD 0x80000000 | index once the index reaches 0x7FFF. Classes and
// objects share one index counter starting at 1 (0 is the null object).
// A WORD below 0x7FFF, or 0x7FFF with a DWORD without the top bit, refers back
// to an object read before.

#include "postproc/ProfileErrors.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mox::postproc {

class CTreeObject;
struct ProfileClass;

class ProfileArchive {
public:
    // What a loading caller accepts in the place it reads.
    enum class Require { TreeObject, Section };

    // An archive for storing into its own byte buffer.
    ProfileArchive();
    // An archive for loading from bytes that outlive it.
    explicit ProfileArchive(std::span<const std::uint8_t> bytes);

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    void WriteByte(std::uint8_t v);
    void WriteWord(std::uint16_t v);
    void WriteDword(std::uint32_t v);
    // UTF-8 in, Windows-1252 out; a text without that form is an ArchiveError.
    void WriteString(const std::string& text);
    void WriteObject(const CTreeObject& object);
    const std::vector<std::uint8_t>& Bytes() const { return m_out; }

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    std::string ReadString();
    // The next object; never null. A null tag, a reference back to an object
    // already read or a class the caller does not accept is an ArchiveError:
    // every profile object has exactly one place in the tree.
    std::unique_ptr<CTreeObject> ReadObject(Require required);
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_in.size() - m_pos; }
    // Fewest bytes an object takes: its tag and its type field.
    static constexpr std::size_t kMinObjectSize = 6;

private:
    void need(std::size_t n) const;
    std::uint32_t readStringLength();
    const ProfileClass& readNewClass();

    bool m_storing;
    // storing
    std::vector<std::uint8_t> m_out;
    std::vector<std::pair<const ProfileClass*, std::uint32_t>> m_storedClasses;
    // loading
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    // Shared index counter: entry i is a class (non-null) or an object (null);
    // entry 0 stands for the null object.
    std::vector<const ProfileClass*> m_loadMap;
    std::uint32_t m_nextIndex = 1;
};

} // namespace mox::postproc
