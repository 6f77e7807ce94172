#include "app/conversion/MprFile.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/RunLog.h"
#include "app/res/Mox5Ids.h"
#include "platform/system/ReplaceFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/EncodingError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

CMprFile::CMprFile(std::uint32_t decimals, const CRunLog* log) : precision_(decimals), log_(log) {}

CMprFile::~CMprFile() = default;

bool CMprFile::Open(CDocConnection& connection)
{
    if (!log_)
        log_ = &connection.Log();
    std::string path;
    if (!connection.GetMprPath(path))
        return false;
    if (!OpenFile(path))
        return false;
    precision_.setDecimals(connection.JoinPrecision().getDecimals());
    return true;
}

bool CMprFile::OpenFile(const std::string& path)
{
    // The file itself is written when complete; here only whether its
    // directory can take it.
    const fs::path dir = fs::path(path).parent_path();
    const std::string dirName = dir.empty() ? std::string(".") : dir.string();
    std::error_code ec;
    const bool dirOk =
        fs::is_directory(dirName, ec) && ::access(dirName.c_str(), W_OK | X_OK) == 0 && !fs::is_directory(path, ec);
    if (!dirOk) {
        if (log_)
            log_->Log(3, IDS_MPR_CANNOT_OPEN, {path});
        return false;
    }
    if (log_)
        log_->Log(0, IDS_MPR_CREATING, {path});
    path_ = path;
    text_.clear();
    open_ = true;
    return true;
}

void CMprFile::OpenInMemory(std::uint32_t decimals)
{
    path_.clear();
    text_.clear();
    open_ = true;
    precision_.setDecimals(decimals);
}

bool CMprFile::Close()
{
    if (!open_)
        return false;
    WriteRaw("!", true);
    open_ = false;
    if (path_.empty())
        return true;
    const std::string bytes = FileBytes();
    mox::sys::ReplaceFileError error;
    if (!mox::sys::replaceFile(path_, bytes, &error)) {
        if (log_)
            log_->Log(3, IDS_MPR_CANNOT_WRITE, {path_, std::strerror(error.code)});
        return false;
    }
    return true;
}

std::string CMprFile::Clean(std::string_view text, bool inQuotes)
{
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            // CR LF is one line break, one blank.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += ' ';
            changed = true;
        } else if (ch == '"' && inQuotes) {
            out += '\'';
            changed = true;
        } else {
            out += ch;
        }
    }
    if (changed && log_)
        log_->Log(2, IDS_MPR_TEXT_CLEANED, {out});
    return out;
}

void CMprFile::WriteRaw(std::string_view text, bool newline)
{
    text_ += Clean(text, false);
    if (newline)
        text_ += '\n';
}

void CMprFile::WriteMacroHead(std::int32_t number, std::string_view name)
{
    text_ += '<';
    text_ += std::to_string(number);
    if (!name.empty()) {
        text_ += '\\';
        text_ += Clean(name, false);
        text_ += '\\';
    }
    text_ += '\n';
}

void CMprFile::BeginValue(std::string_view name, bool absolute)
{
    inValue_ = true;
    if (name.empty())
        return;
    text_ += Clean(name, false);
    text_ += '=';
    if (Quoted())
        text_ += '"';
    if (absolute)
        text_ += "ABS(";
}

void CMprFile::EndValue(bool absolute, bool newline)
{
    if (absolute)
        text_ += ')';
    if (Quoted() && newline)
        text_ += '"';
    if (newline) {
        text_ += '\n';
        inValue_ = false;
    }
}

void CMprFile::WriteText(std::string_view name, std::string_view text, bool absolute, bool newline)
{
    BeginValue(name, absolute);
    text_ += Clean(text, Quoted());
    EndValue(absolute, newline);
}

void CMprFile::WriteLong(std::string_view name, std::int32_t value, bool absolute, bool newline)
{
    BeginValue(name, false);
    const std::int64_t v = absolute ? std::llabs(std::int64_t(value)) : value;
    text_ += std::to_string(v);
    EndValue(false, newline);
}

CMprFile::Number CMprFile::FormatNumber(double value, bool noAt) const { return FormatNumber(value, noAt, precision_); }

CMprFile::Number CMprFile::FormatNumber(double value, bool noAt, const CPrecision& precision)
{
    Number n;
    if (!std::isfinite(value))
        return n;
    char buffer[400];
    char* end = buffer;
    double intPart = 0;
    const double fraction = std::modf(value, &intPart);
    if (fraction == 0.0) {
        // Whole numbers from their own digits, whatever their size.
        end = std::to_chars(buffer, buffer + sizeof buffer, intPart, std::chars_format::fixed).ptr;
    } else {
        const double rounded = precision.round(value);
        const std::uint32_t decimals = precision.getDecimals();
        const int digits = decimals >= 1 && decimals <= 9 ? int(decimals) : 6;
        end = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, digits).ptr;
        std::string_view s(buffer, std::size_t(end - buffer));
        if (s.find('.') != std::string_view::npos) {
            while (end > buffer && end[-1] == '0')
                --end;
            if (end > buffer && end[-1] == '.')
                --end;
        }
    }
    std::string text(buffer, std::size_t(end - buffer));
    // A value that rounds to zero is zero, never "-0".
    if (text == "-0")
        text = "0";
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    n.ok = true;
    n.value = back == 0.0 ? 0.0 : back;
    n.text = (noAt ? "" : "@") + text;
    return n;
}

std::string CMprFile::PlainDouble(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    char buffer[400];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, std::size_t(end - buffer));
}

double CMprFile::WriteDouble(std::string_view name, double value, bool noAt, bool absolute, bool newline)
{
    const Number n = FormatNumber(absolute ? std::fabs(value) : value, noAt);
    if (!n.ok) {
        if (log_)
            log_->Log(3, IDS_MPR_BAD_NUMBER, {name.empty() ? std::string_view("-") : name});
        return value;
    }
    WriteText(name, n.text, false, newline);
    return n.value;
}

void CMprFile::WriteChars(std::string_view text, std::size_t from, std::size_t to, bool newline)
{
    if (from < to && from < text.size())
        text_ += Clean(text.substr(from, std::min(to, text.size()) - from), Quoted());
    if (newline)
        text_ += '\n';
}

void CMprFile::WriteLine(std::string_view text, bool newline)
{
    text_ += Clean(text, false);
    if (newline)
        text_ += '\n';
}

void CMprFile::WriteElementHead(char kind, std::int32_t number)
{
    text_ += "$E" + std::to_string(number) + "\nK" + kind + "\n";
}

void CMprFile::WriteContourHead(std::int32_t number)
{
    text_ += "]" + std::to_string(number) + "\n";
    WriteElementHead('P', 0);
}

void CMprFile::WriteContourNumber(std::int32_t n)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    WriteText("KO", buffer, false, true);
}

std::string CMprFile::FileBytes()
{
    // Every line break grows by its CR: the file's size is known up front, so
    // the text is copied once, a run of plain characters at a time.
    std::string out;
    out.reserve(text_.size() + std::size_t(std::count(text_.begin(), text_.end(), '\n')));
    std::size_t i = 0;
    while (i < text_.size()) {
        std::size_t plain = i;
        while (plain < text_.size() && text_[plain] != '\n' && static_cast<unsigned char>(text_[plain]) < 0x80)
            ++plain;
        out.append(text_, i, plain - i);
        i = plain;
        if (i == text_.size())
            break;
        const unsigned char lead = static_cast<unsigned char>(text_[i]);
        if (lead == '\n') {
            out += "\r\n";
            ++i;
            continue;
        }
        const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::string_view ch(text_.data() + i, std::min(len, text_.size() - i));
        try {
            out += mox::text::utf8ToCp1252Strict(ch);
        } catch (const mox::text::EncodingError&) {
            out += '?';
            const std::string name(ch);
            if (log_ && reportedChars_.insert(name).second)
                log_->Log(2, IDS_MPR_CHAR_REPLACED, {name});
        }
        i += ch.size();
    }
    return out;
}
