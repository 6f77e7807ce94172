/*
 * Walks a DXF file as pairs of code line and value line and converts the current value on request.
 * Next leaves the value in the line reader's buffer, where Text, Int and Real find it, so a value
 * must be fetched before the next group is read. Text decodes only lines that need it and caches
 * the result until the group or the encoding changes. Failed conversions return zero and record an
 * error, so reading goes on until the owner asks for it.
 */
#include "cad/DxfGroupReader.h"

#include "cad/AppName.h"
#include "cad/DxfBuilder.h"
#include "cad/DxfLineReader.h"
#include "cad/DxfNumber.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A code line: optional leading blanks, then decimal digits only. The value
// is built while the digits are checked; codes are 16-bit, so a larger number
// (which would be read as some other code) is no code line.
bool ParseCode(const char* line, int* code)
{
    while (IsBlank(*line))
        ++line;
    const char* p = line;
    int v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Accumulation stops once the value is out of range, so a long run of digits cannot
        // overflow: v never exceeds 327679, and the test below rejects it.
        if (v <= 32767)
            v = v * 10 + (*p - '0');
    }
    if (p == line || *p != '\0' || v > 32767)
        return false;
    *code = v;
    return true;
}

// Resolves "\U+XXXX" (four hex digits) into UTF-8; other text is copied.
std::string ResolveUnicodeEscapes(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 7 <= in.size() && (in[i + 1] == 'U' || in[i + 1] == 'u') && in[i + 2] == '+') {
            unsigned long c = 0;
            const auto r = std::from_chars(in.data() + i + 3, in.data() + i + 7, c, 16);
            if (r.ec == std::errc() && r.ptr == in.data() + i + 7) {
                // A lone surrogate is no character: keep the escape as it stands.
                if (c < 0xd800 || c > 0xdfff) {
                    mox::text::appendUtf8(out, char32_t(c));
                    // The escape has seven characters: six are skipped here and the loop's own
                    // step takes the last.
                    i += 6;
                    continue;
                }
            }
        }
        out += in[i];
    }
    return out;
}

} // namespace

CDxfGroupReader::~CDxfGroupReader()
{
    if (iconv_)
        iconv_close(static_cast<iconv_t>(iconv_));
}

// The recorded error and the reach also survive; ClearError and ResetReach clear them.
void CDxfGroupReader::Init()
{
    position_ = 0;
    app_ = nullptr;
    code_ = -1;
    valueLine_ = 0;
    decoded_ = false;
}

bool CDxfGroupReader::IsCodeLine(const char* line, bool fileStart)
{
    if (fileStart && std::strncmp(line, "\xEF\xBB\xBF", 3) == 0)
        line += 3;
    int code;
    return ParseCode(line, &code);
}

bool CDxfGroupReader::Next(Mode mode)
{
    code_ = -1;
    decoded_ = false;
    CDxfLineReader& file = lines_;
    for (;;) {
        if (!file.ReadLine())
            return false;
        const char* line = file.Text();
        // A byte-order mark before the first code line.
        if (file.LineStart() == 0 && std::strncmp(line, "\xEF\xBB\xBF", 3) == 0)
            line += 3;
        int code;
        // Lines that are no code are skipped one by one until a code line turns up, which brings
        // the reader back into step after stray text.
        if (!ParseCode(line, &code))
            continue;
        // Saved now, because reading the value line moves LineStart. Seeking to this offset reads
        // the whole group again, code line first.
        const long position = file.LineStart();
        if (!file.ReadLine()) {
            // A code line without its value line: the file was cut off.
            if (mode == kRead)
                Fail(kTruncated, file.LineNumber());
            return false;
        }
        // Set before the application name is registered below, since Text() returns an empty
        // string while code_ is negative.
        code_ = code;
        position_ = position;
        valueLine_ = file.LineNumber();
        break;
    }
    if (code_ == 0) {
        app_ = nullptr;
    } else if (code_ == 1001 && mode == kRead) {
        app_ = CAppName::Register(Text());
        if (builder_)
            builder_->HoldAppName(app_);
    }
    return true;
}

const char* CDxfGroupReader::RawText() const { return lines_.Text(); }

const char* CDxfGroupReader::Text()
{
    if (code_ < 0)
        return "";
    if (decoded_)
        return text_.c_str();
    const char* raw = lines_.Text();
    bool high = false, escape = false;
    for (const char* p = raw; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            high = true;
        else if (*p == '\\')
            escape = true;
    }
    // Plain values are returned in place without a copy; that pointer lasts only until the line
    // reader moves on.
    if (!(legacy_ && high) && !escape)
        return raw;
    std::string utf8;
    if (legacy_ && high) {
        if (iconv_) {
            const size_t n = std::strlen(raw);
            // Four bytes is the longest UTF-8 form of a character, so n * 4 holds the converted
            // line; the spare four keep the outLeft test below from ending it early.
            utf8.resize(n * 4 + 4);
            char* in = const_cast<char*>(raw);
            size_t inLeft = n;
            char* out = utf8.data();
            size_t outLeft = utf8.size();
            // Returns the descriptor to its initial state, so that a value that ended in the
            // middle of a character does not affect this one.
            iconv(static_cast<iconv_t>(iconv_), nullptr, nullptr, nullptr, nullptr);
            while (inLeft > 0) {
                if (iconv(static_cast<iconv_t>(iconv_), &in, &inLeft, &out, &outLeft) == size_t(-1)) {
                    if (outLeft < 4)
                        break;
                    // A byte the code page does not define: the replacement character.
                    std::memcpy(out, "\xEF\xBF\xBD", 3);
                    out += 3;
                    outLeft -= 3;
                    // Skipping the offending byte guarantees progress; conversion resumes with the
                    // byte after it.
                    ++in;
                    --inLeft;
                }
            }
            utf8.resize(utf8.size() - outLeft);
        } else {
            utf8 = mox::text::cp1252ToUtf8(raw);
        }
    } else {
        utf8 = raw;
    }
    // Escapes come after decoding: in a double-byte code page such as 932, a backslash byte can be
    // the second half of a character and must not start an escape.
    text_ = escape ? ResolveUnicodeEscapes(utf8) : std::move(utf8);
    decoded_ = true;
    return text_.c_str();
}

int CDxfGroupReader::TextLength() { return int(std::strlen(Text())); }

void CDxfGroupReader::CopyText(char* buffer, int size)
{
    if (!buffer || size < 1)
        return;
    const char* t = Text();
    // The size includes the closing zero: a buffer of 5 takes at most 4 bytes of text.
    const size_t n = std::min(std::strlen(t), size_t(size - 1));
    std::memcpy(buffer, t, n);
    buffer[n] = '\0';
}

bool CDxfGroupReader::Is(const char* keyword) const
{
    // Compares the raw line, undecoded and with its blanks, so a keyword with surrounding blanks
    // does not match.
    return code_ >= 0 && keyword && std::strcmp(lines_.Text(), keyword) == 0;
}

void CDxfGroupReader::Fail(Error error, int line)
{
    // Later errors are often consequences of the first, so the first one and its line are kept
    // until ClearError.
    if (error_ != kNoError)
        return;
    error_ = error;
    errorLine_ = line;
}

int CDxfGroupReader::Int()
{
    if (code_ < 0)
        return 0;
    const char* b = lines_.Text();
    int v = 0;
    if (dxf::ToInt(b, b + lines_.LineLength(), &v))
        return v;
    Fail(kBadNumber, valueLine_);
    return 0;
}

int CDxfGroupReader::Count(int bytesPerItem)
{
    const int n = Int();
    // Zero and negative counts pass through unchanged, so the caller must expect them.
    if (n <= 0 || bytesPerItem <= 0)
        return n;
    const CDxfLineReader& file = lines_;
    const long rest = file.FileSize() - file.NextLinePosition();
    // Dividing avoids the overflow that n * bytesPerItem could have. With 1000 bytes left and 4
    // per item, 250 passes and 251 fails.
    if (rest >= 0 && n <= rest / bytesPerItem)
        return n;
    Fail(kBadCount, valueLine_);
    return 0;
}

double CDxfGroupReader::Real()
{
    if (code_ < 0)
        return 0.0;
    const char* b = lines_.Text();
    double v = 0.0;
    if (dxf::ToReal(b, b + lines_.LineLength(), &v)) {
        // Only values fetched through Real count towards the reach; a coordinate group that is
        // skipped leaves it unchanged.
        if (code_ >= 10 && code_ < 40)
            reach_ = std::max(reach_, std::fabs(v));
        return v;
    }
    Fail(kBadNumber, valueLine_);
    return 0.0;
}

bool CDxfGroupReader::SetCodePage(const char* name)
{
    if (iconv_) {
        iconv_close(static_cast<iconv_t>(iconv_));
        iconv_ = nullptr;
    }
    // Text cached under the former code page must be decoded again.
    decoded_ = false;
    if (!name)
        return true;
    // "ANSI_1251", "DOS850": the number is the code page.
    const char* digits = name;
    while (*digits && !(*digits >= '0' && *digits <= '9'))
        ++digits;
    if (!*digits)
        return false;
    const std::string page = digits;
    if (page == "1252")
        return true;
    const std::string charset = "CP" + page;
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    // iconv_open reports failure as -1, not null. Leaving iconv_ null makes Text() fall back to
    // Windows-1252.
    if (cd == iconv_t(-1))
        return false;
    iconv_ = cd;
    return true;
}
