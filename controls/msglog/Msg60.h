#pragma once
// Message records of the message list: one per entry, read by the message log
// through their record handles. Msg60 is a message without mark and source;
// Msg60Mark adds a mark (a line of the text, counted from 0, and the number
// of characters of that line before the mark), Msg60Source a source (two
// numbers only the reporting module interprets), Msg60MarkSource both.

#include <cstdint>
#include <memory>
#include <string>

namespace mox::msglog {

class Msg60 {
public:
    Msg60(short level, std::string text) : m_text(std::move(text)), m_level(level) {}
    virtual ~Msg60() = default;
    Msg60(const Msg60&) = delete;
    Msg60& operator=(const Msg60&) = delete;

    virtual short MarkLine() const { return -1; }
    virtual short MarkChar() const { return -1; }
    virtual std::int32_t SourceH() const { return 0; }
    virtual std::int32_t SourceL() const { return 0; }

    const std::string& text() const { return m_text; }
    short level() const { return m_level; }
    bool hasMark() const { return MarkChar() >= 0; }

    // The record's handle in the module's record table (0 while it has none).
    std::uint32_t handle() const { return m_handle; }
    void setHandle(std::uint32_t handle) { m_handle = handle; }

private:
    std::string m_text;
    short m_level;
    std::uint32_t m_handle = 0;
};

class Msg60Mark : public virtual Msg60 {
public:
    Msg60Mark(short level, std::string text, short line, short character) : Msg60(level, std::move(text))
    {
        SetMarkLine(line);
        SetMarkChar(character);
    }
    short MarkLine() const override { return m_line; }
    short MarkChar() const override { return m_char; }
    // A negative value clears the whole mark.
    void SetMarkLine(short line) { line < 0 ? clear() : void(m_line = line); }
    void SetMarkChar(short character) { character < 0 ? clear() : void(m_char = character); }

private:
    void clear() { m_line = m_char = -1; }
    short m_line = -1;
    short m_char = -1;
};

class Msg60Source : public virtual Msg60 {
public:
    Msg60Source(short level, std::string text, std::int32_t hSource, std::int32_t lSource)
        : Msg60(level, std::move(text)), m_hSource(hSource), m_lSource(lSource)
    {}
    std::int32_t SourceH() const override { return m_hSource; }
    std::int32_t SourceL() const override { return m_lSource; }

private:
    std::int32_t m_hSource;
    std::int32_t m_lSource;
};

class Msg60MarkSource : public Msg60Mark, public Msg60Source {
public:
    Msg60MarkSource(short level, std::string text, short line, short character, std::int32_t hSource,
                    std::int32_t lSource)
        : Msg60(level, text), Msg60Mark(level, text, line, character), Msg60Source(level, text, hSource, lSource)
    {}
};

// The record for one message: a mark only when both line and character are
// greater than 0, a source when either number is not 0. The level is clamped.
std::unique_ptr<Msg60> makeMsg60(int level, std::string text, short markLine, short markChar, std::int32_t hSource,
                                 std::int32_t lSource);

} // namespace mox::msglog
