#include "base/Version4.h"

#include <atomic>
#include <climits>
#include <cstdio>

namespace {

std::atomic<CVersion4::FormatLoader> g_formatLoader{nullptr};

// A format text from a resource is outside input: only integer conversions
// are applied (flags, width and precision allowed), each to the next part; any
// other conversion, or more conversions than parts, refuses the format rather
// than reading arguments that are not there.
bool applyIntegerFormat(const CQString& format, const std::int32_t* parts, int count, CQString& out)
{
    constexpr long kMaxWidth = 4096; // keeps a damaged text from asking for huge output
    out.clear();
    int used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        std::string directive = "%";
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            directive.push_back(format[j++]);
        for (int field = 0; field < 2; ++field) {
            if (field == 1) {
                if (j >= format.size() || format[j] != '.')
                    break;
                directive.push_back(format[j++]);
            }
            long value = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                value = value * 10 + (format[j] - '0');
                if (value > kMaxWidth)
                    return false;
                directive.push_back(format[j++]);
            }
        }
        // Length modifiers of the integer conversions carry no meaning here.
        while (j < format.size() && (format[j] == 'h' || format[j] == 'l'))
            ++j;
        if (j >= format.size())
            return false;
        const char conversion = format[j];
        if (std::string_view("diuxXo").find(conversion) == std::string_view::npos || used >= count)
            return false;
        directive.push_back(conversion);
        char buf[kMaxWidth + 32];
        const int n = (conversion == 'd' || conversion == 'i')
                          ? std::snprintf(buf, sizeof buf, directive.c_str(), parts[used])
                          : std::snprintf(buf, sizeof buf, directive.c_str(), static_cast<unsigned>(parts[used]));
        if (n < 0)
            return false;
        out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
        ++used;
        i = j;
    }
    return true;
}

} // namespace

CVersion4::CVersion4(std::int32_t major, std::int32_t minor, std::int32_t third, std::int32_t fourth)
    : m_part{major, minor, third, fourth}
{}

std::int32_t CVersion4::Part(int index) const { return (index >= 0 && index < 4) ? m_part[index] : -1; }

void CVersion4::Set(std::int32_t major, std::int32_t minor, std::int32_t third, std::int32_t fourth)
{
    m_part[0] = major;
    m_part[1] = minor;
    m_part[2] = third;
    m_part[3] = fourth;
}

void CVersion4::Clear() { Set(-1, -1, -1, -1); }

bool CVersion4::IsSet() const { return m_part[0] >= 0 && m_part[1] >= 0 && m_part[2] >= 0 && m_part[3] >= 0; }

bool CVersion4::Format(CQString& text, const CVersionScan& scan, std::uint32_t formatId) const
{
    if (!IsSet()) {
        text.assign(1, '-'); // (assigning a literal trips a false -Wrestrict in GCC 12)
        return true;
    }
    const int count = (scan.count >= 1 && scan.count <= 3) ? scan.count : 4;
    if (formatId == 0) {
        text = std::to_string(m_part[0]);
        for (int i = 1; i < count; ++i) {
            text.push_back(scan.separator);
            text += std::to_string(m_part[i]);
        }
        return true;
    }
    CQString format;
    const FormatLoader loader = g_formatLoader.load();
    if (loader == nullptr || !loader(formatId, format) || !applyIntegerFormat(format, m_part, count, text)) {
        text.clear();
        return false;
    }
    return true;
}

bool CVersion4::ToString(CQString& text, std::uint32_t formatId) const
{
    return Format(text, CVersionScan(), formatId);
}

int CVersion4::ClassifyChar(char c, const CVersionScan& scan)
{
    if (c == scan.separator)
        return kSeparator;
    if (c == ' ' || c == '\t')
        return kBlank;
    if (c >= '0' && c <= '9')
        return kDigit;
    return kOther;
}

bool CVersion4::Parse(const CQString& text, CVersionScan& scan)
{
    m_part[0] = m_part[1] = m_part[2] = m_part[3] = 0;
    scan.count = 0;
    int part = 3; // filled from the right
    const long long length = static_cast<long long>(text.size());
    long long i = scan.current < length ? scan.current : length - 1;

    while (i >= 0 && ClassifyChar(text[static_cast<std::size_t>(i)], scan) == kBlank)
        --i;
    if (i < 0) {
        // Nothing but blanks: one empty part.
        scan.start = 0;
        scan.count = 1;
        return true;
    }

    // A number is re-read from each of its digits going left, as a decimal
    // conversion from there would read it: digits accumulate while they touch,
    // a blank or separator starts a new number, and the value saturates at the
    // largest 32-bit number. Kept incremental so long digit runs stay linear.
    long long value = 0;
    int digits = 0;
    auto takeDigit = [&](char c) {
        const int d = c - '0';
        if (digits == 0) {
            value = d;
        } else if (d != 0) {
            if (digits >= 10)
                value = INT_MAX;
            else {
                long long scale = 1;
                for (int k = 0; k < digits; ++k)
                    scale *= 10;
                value = value + d * scale;
            }
            if (value > INT_MAX)
                value = INT_MAX;
        }
        ++digits;
        m_part[part] = static_cast<std::int32_t>(value);
    };

    const char first = text[static_cast<std::size_t>(i)];
    switch (ClassifyChar(first, scan)) {
    case kDigit:
        takeDigit(first);
        break;
    case kSeparator:
        ++scan.count;
        --part;
        break;
    default:
        return false;
    }
    scan.start = static_cast<std::int32_t>(i);
    ++scan.count;

    for (--i; i >= 0; --i) {
        const char c = text[static_cast<std::size_t>(i)];
        const int cls = ClassifyChar(c, scan);
        if (cls == kSeparator) {
            ++scan.count;
            --part;
            digits = 0;
            scan.start = static_cast<std::int32_t>(i);
            // Past the first part: whatever stands further left is dropped.
            if (part < 0 && i > 0)
                return true;
        } else if (cls == kBlank) {
            digits = 0;
            scan.start = static_cast<std::int32_t>(i);
        } else if (cls == kDigit) {
            takeDigit(c);
            scan.start = static_cast<std::int32_t>(i);
        } else {
            break;
        }
    }

    // The leftmost part found becomes the major part; missing trailing parts are 0.
    const int found = scan.count < 4 ? scan.count : 4;
    const int shift = 4 - found;
    if (shift > 0) {
        for (int k = 0; k < found; ++k)
            m_part[k] = m_part[k + shift];
        for (int k = found; k < 4; ++k)
            m_part[k] = 0;
    }
    return true;
}

bool CVersion4::FromString(const CQString& text, CVersionScan& scan, std::int32_t index)
{
    const long long length = static_cast<long long>(text.size());
    if (index < 0) {
        if (length == 0)
            return false;
        scan.current = static_cast<std::int32_t>(length - 1);
        return Parse(text, scan);
    }
    if (index >= length)
        return false;
    long long end = index;
    while (end + 1 < length && ClassifyChar(text[static_cast<std::size_t>(end + 1)], scan) != kOther)
        ++end;
    scan.current = static_cast<std::int32_t>(end);
    return Parse(text, scan);
}

bool CVersion4::IsInRange(const CVersion4& minimum, const CVersion4& maximumExclusive) const
{
    const bool hasMin = minimum.IsSet();
    const bool hasMax = maximumExclusive.IsSet();
    if (hasMin && hasMax) {
        if (minimum == maximumExclusive)
            return *this == minimum;
        return minimum <= *this && *this < maximumExclusive;
    }
    if (hasMin)
        return *this >= minimum;
    // An unset version holds -1 parts, which are below every maximum; a
    // component without version must not pass the range test for that.
    if (hasMax)
        return IsSet() && *this < maximumExclusive;
    return IsSet();
}

bool operator==(const CVersion4& a, const CVersion4& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.m_part[i] != b.m_part[i])
            return false;
    return true;
}

bool operator<(const CVersion4& a, const CVersion4& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.m_part[i] != b.m_part[i])
            return a.m_part[i] < b.m_part[i];
    return false;
}

void CVersion4::SetFormatLoader(FormatLoader loader) { g_formatLoader.store(loader); }

CVersion4::FormatLoader CVersion4::GetFormatLoader() { return g_formatLoader.load(); }
