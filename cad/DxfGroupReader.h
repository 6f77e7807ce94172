#pragma once
// One DXF group at a time: a code line and its value line, read through the
// owning reader's text file. Values are converted on request without the
// user's locale; a value that is not a number is a read error kept with its
// line number, here (Error, ErrorLine): the owning reader asks for it. Texts come out as UTF-8: files older than AC1021 are decoded
// from their code page ($DWGCODEPAGE, Windows-1252 by default), and "\U+XXXX"
// escapes are resolved in every version.

#include <cstdint>
#include <string>

class CAppName;
class CDxfLineReader;
class IDxfBuilder;

class CDxfGroupReader {
public:
    // The read errors a group gives; the values are the reader's result codes.
    enum Error { kNoError = 0, kBadNumber = 3, kTruncated = 4, kBadCount = 6 };

    explicit CDxfGroupReader(CDxfLineReader& lines) : lines_(lines) {}
    ~CDxfGroupReader();
    CDxfGroupReader(const CDxfGroupReader&) = delete;
    CDxfGroupReader& operator=(const CDxfGroupReader&) = delete;

    // Forgets the current group and application (the text decoding stays).
    void Init();
    // The next group; false at the end of the file. When reading, a group
    // 1001 registers its name and makes it the current application, a group
    // 0 clears it, and a code line without its value line is an error. A scan
    // (the section index, listing groups again) only walks the groups.
    enum Mode { kRead, kScan };
    bool Next(Mode mode = kRead);
    // Whether Next takes the line for a code line (fileStart: the file's
    // first line, which may start with a byte-order mark).
    static bool IsCodeLine(const char* line, bool fileStart);

    std::int16_t Code() const { return std::int16_t(code_); }
    int FullCode() const { return code_; }
    long Position() const { return position_; }
    // Line number of the value line of the current group.
    int ValueLine() const { return valueLine_; }
    // The value as UTF-8.
    const char* Text();
    int TextLength();
    void CopyText(char* buffer, int size);
    // The raw value line as the file holds it.
    const char* RawText() const;
    int Int();
    int Byte() { return Int() & 0xff; }
    // A declared number of items that follow, each taking at least
    // bytesPerItem bytes of the file: Int(), or (as a read error kBadCount at
    // the value line) 0 when the rest of the file cannot hold that many.
    int Count(int bytesPerItem);
    double Real();
    // The largest magnitude of a coordinate, elevation or thickness (codes
    // 10 to 39) read since the last ResetReach.
    double Reach() const { return reach_; }
    void ResetReach() { reach_ = 0.0; }
    bool Is(const char* keyword) const;
    CAppName* CurrentApp() const { return app_; }
    // Who receives the application names registered on the way (null: names
    // are registered only).
    void SetBuilder(IDxfBuilder* builder) { builder_ = builder; }

    // The first error since ClearError, and the line it names.
    Error ErrorCode() const { return error_; }
    int ErrorLine() const { return errorLine_; }
    void ClearError()
    {
        error_ = kNoError;
        errorLine_ = 0;
    }

    // Text decoding: true for files older than AC1021.
    void SetLegacyEncoding(bool legacy)
    {
        legacy_ = legacy;
        decoded_ = false;
    }
    bool LegacyEncoding() const { return legacy_; }
    // A $DWGCODEPAGE name such as "ANSI_1252"; false (and Windows-1252 kept)
    // for a code page the system cannot convert.
    bool SetCodePage(const char* name);

private:
    void Fail(Error error, int line);

    long position_ = 0;
    CAppName* app_ = nullptr;
    CDxfLineReader& lines_;
    IDxfBuilder* builder_ = nullptr;
    Error error_ = kNoError;
    int errorLine_ = 0;
    double reach_ = 0.0;
    int code_ = -1;
    int valueLine_ = 0;
    bool legacy_ = true;
    bool decoded_ = false;
    std::string text_;
    void* iconv_ = nullptr; // iconv_t of a code page other than 1252
};
