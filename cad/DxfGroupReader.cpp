#include "cad/DxfGroupReader.h"

#include "cad/AppName.h"
#include "cad/Drawing.h"
#include "cad/DxfLineReader.h"
#include "cad/DxfReader.h"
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
        if (v <= 32767)
            v = v * 10 + (*p - '0');
    }
    if (p == line || *p != '\0' || v > 32767)
        return false;
    *code = v;
    return true;
}

// The value without surrounding blanks and without a leading "+".
void Trim(const char*& b, const char*& e)
{
    while (b < e && IsBlank(*b))
        ++b;
    while (e > b && IsBlank(e[-1]))
        --e;
    if (b < e && *b == '+' && b + 1 < e && b[1] != '-')
        ++b;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exact powers of ten as doubles (10^22 is the last one a double holds exactly).
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain decimal numbers DXF writers put out ("-12.5", "1234.000000"),
// without a library call: with at most 19 digits, a mantissa up to 2^53 and
// at most 22 decimals, mantissa / 10^decimals divides two exact doubles, and
// the one rounding of that division gives the correctly rounded value, the
// same one from_chars gives. False for anything else (exponents, long
// mantissas, words): the caller then asks from_chars.
// Appends the digits from p on to m (wrapping when there are too many: the
// caller counts them); two at a time where it can, which halves the chain of
// dependent multiplications. Returns the first byte after them.
const char* AppendDigits(const char* p, const char* e, std::uint64_t& m)
{
    while (e - p >= 2 && IsDigit(p[0]) && IsDigit(p[1])) {
        m = m * 100 + std::uint64_t((p[0] - '0') * 10 + (p[1] - '0'));
        p += 2;
    }
    if (p < e && IsDigit(*p))
        m = m * 10 + std::uint64_t(*p++ - '0');
    return p;
}

bool ParsePlainDecimal(const char* b, const char* e, double* v)
{
    const bool negative = b < e && *b == '-';
    if (negative)
        ++b;
    std::uint64_t mantissa = 0;
    const char* p = AppendDigits(b, e, mantissa);
    long digits = p - b;
    long decimals = 0;
    if (p < e && *p == '.') {
        const char* f = p + 1;
        p = AppendDigits(f, e, mantissa);
        decimals = p - f;
        digits += decimals;
    }
    if (p != e || digits == 0 || digits > 19 || decimals > 22 || mantissa > (std::uint64_t(1) << 53))
        return false;
    const double d = double(mantissa) / kPowersOfTen[decimals];
    *v = negative ? -d : d;
    return true;
}

bool ParseDouble(const char* b, const char* e, double* v)
{
    if (b == e)
        return false;
    if (ParsePlainDecimal(b, e, v))
        return true;
    const auto r = std::from_chars(b, e, *v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e;
}

// A plain integer of up to 18 digits (no overflow possible) without a library
// call; false for anything else.
bool ParsePlainInteger(const char* b, const char* e, long long* v)
{
    const bool negative = b < e && *b == '-';
    if (negative)
        ++b;
    if (b == e || e - b > 18)
        return false;
    long long n = 0;
    for (const char* p = b; p < e; ++p) {
        if (!IsDigit(*p))
            return false;
        n = n * 10 + (*p - '0');
    }
    *v = negative ? -n : n;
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

void CDxfGroupReader::Init()
{
    position_ = 0;
    app_ = nullptr;
    code_ = -1;
    valueLine_ = 0;
    decoded_ = false;
}

bool CDxfGroupReader::Next(Mode mode)
{
    code_ = -1;
    decoded_ = false;
    CDxfLineReader& file = reader_->Lines();
    for (;;) {
        if (!file.ReadLine())
            return false;
        const char* line = file.Text();
        // A byte-order mark before the first code line.
        if (file.LineStart() == 0 && std::strncmp(line, "\xEF\xBB\xBF", 3) == 0)
            line += 3;
        int code;
        if (!ParseCode(line, &code))
            continue;
        const long position = file.LineStart();
        if (!file.ReadLine()) {
            // A code line without its value line: the file was cut off.
            if (mode == kRead)
                reader_->SetError(CDxfReader::kTruncated, file.LineNumber());
            return false;
        }
        code_ = code;
        position_ = position;
        valueLine_ = file.LineNumber();
        break;
    }
    if (code_ == 0) {
        app_ = nullptr;
    } else if (code_ == 1001 && mode == kRead) {
        app_ = CAppName::Register(Text());
        if (drawing_)
            drawing_->HoldAppName(app_);
    }
    return true;
}

const char* CDxfGroupReader::RawText() const { return reader_->Lines().Text(); }

const char* CDxfGroupReader::Text()
{
    if (code_ < 0)
        return "";
    if (decoded_)
        return text_.c_str();
    const char* raw = reader_->Lines().Text();
    bool high = false, escape = false;
    for (const char* p = raw; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            high = true;
        else if (*p == '\\')
            escape = true;
    }
    if (!(legacy_ && high) && !escape)
        return raw;
    std::string utf8;
    if (legacy_ && high) {
        if (iconv_) {
            const size_t n = std::strlen(raw);
            utf8.resize(n * 4 + 4);
            char* in = const_cast<char*>(raw);
            size_t inLeft = n;
            char* out = utf8.data();
            size_t outLeft = utf8.size();
            iconv(static_cast<iconv_t>(iconv_), nullptr, nullptr, nullptr, nullptr);
            while (inLeft > 0) {
                if (iconv(static_cast<iconv_t>(iconv_), &in, &inLeft, &out, &outLeft) == size_t(-1)) {
                    if (outLeft < 4)
                        break;
                    // A byte the code page does not define: the replacement character.
                    std::memcpy(out, "\xEF\xBF\xBD", 3);
                    out += 3;
                    outLeft -= 3;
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
    const size_t n = std::min(std::strlen(t), size_t(size - 1));
    std::memcpy(buffer, t, n);
    buffer[n] = '\0';
}

bool CDxfGroupReader::Is(const char* keyword) const
{
    return code_ >= 0 && keyword && std::strcmp(reader_->Lines().Text(), keyword) == 0;
}

void CDxfGroupReader::Fail(int line) { reader_->SetError(CDxfReader::kBadNumber, line); }

int CDxfGroupReader::Int()
{
    if (code_ < 0)
        return 0;
    const char* b = reader_->Lines().Text();
    const char* e = b + reader_->Lines().LineLength();
    Trim(b, e);
    long long v = 0;
    bool whole = ParsePlainInteger(b, e, &v);
    if (!whole && b != e) {
        const auto r = std::from_chars(b, e, v);
        whole = r.ec == std::errc() && r.ptr == e;
    }
    if (whole) {
        // 32-bit groups (90-99) may be written unsigned.
        return int(std::uint32_t(std::uint64_t(v)));
    }
    // Some writers put integer groups in decimal form ("1.0").
    double d;
    if (ParseDouble(b, e, &d) && std::isfinite(d) && std::fabs(d) < 4294967296.0)
        return int(std::int64_t(d));
    Fail(valueLine_);
    return 0;
}

int CDxfGroupReader::Count(int bytesPerItem)
{
    const int n = Int();
    if (n <= 0 || bytesPerItem <= 0)
        return n;
    const CDxfLineReader& file = reader_->Lines();
    const long rest = file.FileSize() - file.NextLinePosition();
    if (rest >= 0 && n <= rest / bytesPerItem)
        return n;
    reader_->SetError(CDxfReader::kBadCount, valueLine_);
    return 0;
}

double CDxfGroupReader::Real()
{
    if (code_ < 0)
        return 0.0;
    const char* b = reader_->Lines().Text();
    const char* e = b + reader_->Lines().LineLength();
    Trim(b, e);
    double v = 0.0;
    // "nan" and "inf" in any spelling are no numbers a drawing can hold: they
    // fail as a word does, and a value too large for a double already fails.
    if (ParseDouble(b, e, &v) && std::isfinite(v)) {
        if (code_ >= 10 && code_ < 40)
            reach_ = std::max(reach_, std::fabs(v));
        return v;
    }
    Fail(valueLine_);
    return 0.0;
}

bool CDxfGroupReader::SetCodePage(const char* name)
{
    if (iconv_) {
        iconv_close(static_cast<iconv_t>(iconv_));
        iconv_ = nullptr;
    }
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
    if (cd == iconv_t(-1))
        return false;
    iconv_ = cd;
    return true;
}
