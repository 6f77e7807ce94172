#pragma once
// The MPR file of one conversion: header, variable block, macros and the
// closing line. Text is collected in memory and goes, a large block at a
// time, into a temporary file beside the target as Windows-1252 with lines
// ended by CR LF; closing the file puts it on disk and renames it over the
// target, so that a failed write leaves any earlier MPR file as it was.
// Lines made and encoded elsewhere (the contour section's blocks) go into
// the file as they are, behind what was collected before them.
// Whatever fails on the way is reported when the file is closed.
//
// No text can break the line structure: a line break inside a written text
// becomes a blank and, inside a quoted value, a double quote becomes a single
// one; each such change is named in a warning. A character that
// Windows-1252 cannot hold is written as "?", also with a warning.

#include "base/Precision.h"
#include "platform/system/ReplaceFile.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CDocConnection;
class CRunLog;

class CMprFile {
public:
    explicit CMprFile(std::uint32_t decimals, const CRunLog* log = nullptr);
    // A file still open is abandoned, never half-written.
    ~CMprFile();
    CMprFile(const CMprFile&) = delete;
    CMprFile& operator=(const CMprFile&) = delete;

    // Asks the connection for the path; logs 61210 when it cannot be opened.
    bool Open(CDocConnection& connection);
    // Opens for the path (logs 61210 with the system's reason when its
    // directory cannot take it; a directory that another user owns or may
    // write in is a warning).
    bool OpenFile(const std::string& path);
    // Collects into memory only (tests, and what is to be written elsewhere).
    void OpenInMemory(std::uint32_t decimals);
    bool IsOpen() const { return open_; }
    // Writes the closing line and puts the file on disk, saying so (61211
    // "MPR-Datei [...] wird erzeugt") as it goes in place; false (logged at
    // level 3, the old file untouched) when that fails.
    bool Close();
    // The text collected so far (UTF-8, lines ended by "\n"); for a file
    // on disk only what has not gone into the file yet.
    const std::string& Text() const { return text_; }
    const std::string& Path() const { return path_; }

    void SetUnquoted(bool on) { unquoted_ = on; }
    bool Quoted() const { return quoted_ && !unquoted_; }

    void WriteRaw(std::string_view text, bool newline);
    void WriteMacroHead(std::int32_t number, std::string_view name = {});
    void BeginValue(std::string_view name, bool absolute);
    void EndValue(bool absolute, bool newline);
    void WriteText(std::string_view name, std::string_view text, bool absolute, bool newline);
    void WriteWide(std::string_view name, std::string_view text, bool absolute, bool newline)
    {
        WriteText(name, text, absolute, newline);
    }
    void WriteLong(std::string_view name, std::int32_t value, bool absolute, bool newline);
    // Returns the value as written; a value that is not a finite number is
    // an error of the run (logged at level 3) and nothing is written.
    double WriteDouble(std::string_view name, double value, bool noAt, bool absolute, bool newline);
    void WriteChars(std::string_view text, std::size_t from, std::size_t to, bool newline);
    void WriteLine(std::string_view text, bool newline);
    void WriteElementHead(char kind, std::int32_t number);
    void WriteContourHead(std::int32_t number);
    void WriteContourNumber(std::int32_t n);
    // The lines of WriteElementHead and WriteContourHead, appended to out.
    static void AppendElementHead(std::string& out, char kind, std::int32_t number);
    static void AppendContourHead(std::string& out, std::int32_t number);
    // Appends whole lines made elsewhere that need no cleaning: what Clean
    // would change is not in them (their texts went through Cleaned).
    void WriteCleanLines(std::string_view lines);
    // The same with the lines' file bytes made already (by EncodePlain; empty
    // when the lines are not plain): they go into the file as they are.
    void WriteCleanLines(std::string_view lines, std::string_view bytes);
    // The file bytes of plain (ASCII) text, a CR before each line end, as
    // FileBytes gives them; false (out empty) for text that is not plain.
    static bool EncodePlain(std::string_view text, std::string& out);
    // The text as WriteText would put it in the file, its changes named in the
    // log now: line breaks (and, in a quoted value, double quotes) replaced.
    std::string Cleaned(std::string_view text);

    struct Number {
        bool ok = false; // false for a value that is not a finite number
        std::string text;
        double value = 0.0; // what the text stands for
    };
    // Whole numbers from their own digits; others rounded to the precision,
    // trailing zeros and a trailing "." removed; "-0" never. "@" prefix unless noAt.
    Number FormatNumber(double value, bool noAt) const;
    static Number FormatNumber(double value, bool noAt, const CPrecision& precision);
    // The same into a caller's buffer, without the prefix: the text's length,
    // 0 for a value that is not a finite number; value is what the text stands for.
    static constexpr std::size_t kNumberChars = 400;
    static std::size_t FormatNumber(double value, const CPrecision& precision, char (&text)[kNumberChars],
                                    double& back);
    // Only what the text of FormatNumber stands for (back), without making
    // the text where that can be avoided; false for a value that is not a finite number.
    static bool NumberValue(double value, const CPrecision& precision, double& back);
    // "%f" without the locale (six decimals).
    static std::string PlainDouble(double value);
    // The same text appended to out.
    static void AppendPlainDouble(std::string& out, double value);

    // The collected text as the file's bytes: Windows-1252, CR LF.
    std::string FileBytes();

    const CPrecision& Precision() const { return precision_; }
    void SetDecimals(std::uint32_t decimals) { precision_.setDecimals(decimals); }

private:
    void WarnOfOpenFolder(const std::string& dir) const;
    // The text with line breaks (and, in a quoted value, double quotes) replaced.
    std::string Clean(std::string_view text, bool inQuotes);
    // Appends the text, cleaned as Clean does.
    void Append(std::string_view text, bool inQuotes);
    void AppendNumber(std::int64_t value);
    // Appends the Windows-1252 bytes of text to out and returns how much of
    // text they stand for: unless final, a character whose bytes are not all
    // there yet waits for the rest. A character Windows-1252 cannot hold
    // becomes "?" and is named once in the log (by FlushWarnings).
    std::size_t Encode(std::string_view text, std::string& out, bool final);
    void FlushWarnings();
    // Writes bytes into the file (opened at the first), unless it failed already.
    void WriteBytes(std::string_view bytes);
    // Puts a large block of collected text into the file (all of it when final).
    void Spill(bool final);
    void SpillIfLarge()
    {
        if (text_.size() >= kSpillAt && !path_.empty())
            Spill(false);
    }
    // Small enough that the collected text and its bytes stay a few hundred
    // KiB while a large file is written; large enough for few writes.
    static constexpr std::size_t kSpillAt = std::size_t(64) << 10;

    bool unquoted_ = false;
    bool quoted_ = true;
    bool open_ = false;
    bool inValue_ = false;
    CPrecision precision_;
    const CRunLog* log_;
    std::string path_;
    std::string text_;
    std::string bytes_; // reused for each block of the file
    mox::sys::FileReplacement file_;
    bool fileFailed_ = false;
    mox::sys::ReplaceFileError fileError_;
    std::set<std::string> reportedChars_;
    std::vector<std::string> pendingWarnings_;
};
