#include "app/conversion/MprFile.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/OtherWriterWarnings.h"
#include "app/conversion/RunLog.h"
#include "app/res/Mox5Ids.h"
#include "platform/system/OtherWriters.h"
#include "platform/system/ReplaceFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/EncodingError.h"
#include "platform/threads/RunRecord.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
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
    // Why not, as the system says it (a missing folder, no permission, a
    // read-only file system, a folder in the file's place).
    int refusal = 0;
    struct stat st {};
    if (::stat(dirName.c_str(), &st) != 0)
        refusal = errno;
    else if (!S_ISDIR(st.st_mode))
        refusal = ENOTDIR;
    else if (::access(dirName.c_str(), W_OK | X_OK) != 0)
        refusal = errno;
    else if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        refusal = EISDIR;
    if (refusal != 0) {
        if (log_)
            log_->Log(3, IDS_MPR_CANNOT_OPEN_REASON, {path, log_->SystemReason(refusal)});
        return false;
    }
    WarnOfOpenFolder(dirName);
    path_ = path;
    text_.clear();
    file_.discard();
    fileFailed_ = false;
    open_ = true;
    return true;
}

void CMprFile::WarnOfOpenFolder(const std::string& dir) const
{
    // As with the lock's folder: a folder that another user owns or may write
    // in (everybody, the members of a group that is not the user's alone, or
    // a user its access-control list names) lets them swap the finished file
    // for their own. The file is still written (the folder may be shared on
    // purpose), but the user is told.
    if (!log_)
        return;
    const mox::sys::OtherWriter writer = mox::sys::OtherWriterOf(dir);
    switch (writer.kind) {
    case mox::sys::OtherWriter::kOwner:
        log_->Log(2, IDS_MPR_FOLDER_FOREIGN, {dir, writer.id});
        break;
    case mox::sys::OtherWriter::kEverybody:
        log_->Log(2, IDS_MPR_FOLDER_OPEN, {dir});
        break;
    case mox::sys::OtherWriter::kGroup:
        log_->Log(2, IDS_MPR_FOLDER_GROUP, {dir, writer.id});
        break;
    case mox::sys::OtherWriter::kUser:
        log_->Log(2, IDS_MPR_FOLDER_USER, {dir, writer.id});
        break;
    case mox::sys::OtherWriter::kNone:
        break;
    }
    // A folder above that another user may write lets them swap the whole
    // folder, the finished file with it.
    WarnOfOpenFoldersAbove(*log_, dir);
}

void CMprFile::OpenInMemory(std::uint32_t decimals)
{
    path_.clear();
    text_.clear();
    file_.discard();
    fileFailed_ = false;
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
    Spill(true);
    // From the rename on, a run that ends short (of memory, in a stall)
    // leaves this whole new file, and says so.
    file_.onInPlace([]() noexcept { mox::sys::NoteRunStage(mox::sys::RunStage::programWritten); });
    // Said only for a file that is complete and is put in its place now: a
    // run that writes none never says it makes one.
    if (!fileFailed_ && log_)
        log_->Log(0, IDS_MPR_CREATING, {path_});
    if (!fileFailed_ && !file_.commit(&fileError_))
        fileFailed_ = true;
    if (fileFailed_) {
        file_.discard();
        if (log_ && fileError_.stage == mox::sys::ReplaceFileError::swapped)
            log_->Log(3, IDS_MPR_SWAPPED, {path_});
        else if (log_)
            log_->Log(3, IDS_MPR_CANNOT_WRITE, {path_, log_->SystemReason(fileError_.code)});
        return false;
    }
    return true;
}

void CMprFile::Spill(bool final)
{
    bytes_.clear();
    const std::size_t used = Encode(text_, bytes_, final);
    text_.erase(0, used);
    if (final)
        FlushWarnings();
    WriteBytes(bytes_);
}

void CMprFile::WriteBytes(std::string_view bytes)
{
    if (fileFailed_)
        return; // the file is lost already; the text is still read for its warnings
    if (!file_.isOpen() && !file_.open(path_, &fileError_))
        fileFailed_ = true;
    else if (!file_.write(bytes, &fileError_))
        fileFailed_ = true;
}

void CMprFile::Append(std::string_view text, bool inQuotes)
{
    // Most texts hold nothing to clean: they are appended as they stand.
    for (const char ch : text)
        if (ch == '\r' || ch == '\n' || (ch == '"' && inQuotes)) {
            text_ += Clean(text, inQuotes);
            return;
        }
    text_ += text;
}

void CMprFile::AppendNumber(std::int64_t value)
{
    char buffer[24];
    text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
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
    Append(text, false);
    if (newline)
        text_ += '\n';
    SpillIfLarge();
}

void CMprFile::WriteMacroHead(std::int32_t number, std::string_view name)
{
    text_ += '<';
    AppendNumber(number);
    if (!name.empty()) {
        text_ += '\\';
        Append(name, false);
        text_ += '\\';
    }
    text_ += '\n';
    SpillIfLarge();
}

void CMprFile::BeginValue(std::string_view name, bool absolute)
{
    inValue_ = true;
    if (name.empty())
        return;
    Append(name, false);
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
    SpillIfLarge();
}

void CMprFile::WriteText(std::string_view name, std::string_view text, bool absolute, bool newline)
{
    BeginValue(name, absolute);
    Append(text, Quoted());
    EndValue(absolute, newline);
}

void CMprFile::WriteLong(std::string_view name, std::int32_t value, bool absolute, bool newline)
{
    BeginValue(name, false);
    const std::int64_t v = absolute ? std::llabs(std::int64_t(value)) : value;
    AppendNumber(v);
    EndValue(false, newline);
}

CMprFile::Number CMprFile::FormatNumber(double value, bool noAt) const { return FormatNumber(value, noAt, precision_); }

CMprFile::Number CMprFile::FormatNumber(double value, bool noAt, const CPrecision& precision)
{
    Number n;
    char text[kNumberChars];
    const std::size_t length = FormatNumber(value, precision, text, n.value);
    if (length == 0)
        return n;
    n.ok = true;
    n.text.reserve(length + 1);
    if (!noAt)
        n.text += '@';
    n.text.append(text, length);
    return n;
}

namespace {
constexpr double kPowersOfTen[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Below 2^48 an integer is exact and a scaled value is off its exact product
// by less than 2^-5: the short forms below give the same text as the general one.
constexpr double kShortLimit = 281474976710656.0;

// n / 10^digits as text: the integer part, then the decimals without their
// trailing zeros (and without the point when none is left).
char* WriteScaled(char* out, std::int64_t n, int digits)
{
    if (n < 0)
        *out++ = '-';
    const std::uint64_t magnitude = n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
    const auto unit = std::uint64_t(kPowersOfTen[digits]);
    out = std::to_chars(out, out + 24, magnitude / unit).ptr;
    std::uint64_t fraction = magnitude % unit;
    if (fraction == 0)
        return out;
    *out++ = '.';
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    for (int i = digits - 1; i >= 0; --i, fraction /= 10)
        out[i] = char('0' + fraction % 10);
    return out + digits;
}

// The short forms of a finite value: a whole number of the usual size (its
// digits), or a value whose rounding lies close to a multiple of
// 10^-decimals (n of them); other values take the general form.
struct ShortForm {
    enum Kind { kGeneral, kWhole, kScaled } kind = kGeneral;
    std::int64_t n = 0;
    double back = 0.0; // what the short form stands for
};

// Below 2^52 a double converts to a whole number exactly (towards zero), and
// the rest is exact too: rounding half away from zero, as std::llround does,
// without a call into the math library.
constexpr double kExactLimit = 4503599627370496.0;
constexpr std::int64_t kFastLimit = std::int64_t(1) << 47;
std::int64_t RoundedWhole(double x)
{
    const auto whole = std::int64_t(x);
    const double rest = x - double(whole);
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

ShortForm ShortFormOf(double value, const CPrecision& precision, double& fraction, double& intPart)
{
    ShortForm form;
    // The whole part and the rest as std::modf gives them; the sign of a zero
    // may differ, which neither the short forms nor the general one look at.
    if (std::fabs(value) < kExactLimit) {
        intPart = double(std::int64_t(value));
        fraction = value - intPart;
    } else {
        fraction = std::modf(value, &intPart);
    }
    const std::uint32_t decimals = precision.getDecimals();
    if (fraction == 0.0 && std::fabs(intPart) < kShortLimit) {
        // A whole number of the usual size: its digits, its own value.
        form.kind = ShortForm::kWhole;
        form.n = std::int64_t(intPart);
        form.back = double(form.n);
        return form;
    }
    if (fraction != 0.0 && decimals >= 1 && decimals <= 9) {
        // The rounded value lies on a multiple of 10^-decimals: printed with
        // that many decimals it shows exactly that multiple, and read back it
        // is the nearest double to it, which the division gives as well.
        // Rounded as CPrecision::round does (a zero may lose its sign: the
        // short form's text and value have none).
        const double times = value * precision.getScale();
        if (std::fabs(times) < kExactLimit && precision.getScale() == kPowersOfTen[decimals]) {
            // The usual case: k = times rounded, and the rounded value k / scale
            // times 10^decimals (the same scale) lies within |k| * 2^-52 of k,
            // so below 2^47 it rounds back to k, well within a quarter: k is the
            // multiple, without dividing and scaling again.
            const std::int64_t k = RoundedWhole(times);
            if (k < kFastLimit && k > -kFastLimit) {
                form.kind = ShortForm::kScaled;
                form.n = k;
                form.back = k == 0 ? 0.0 : double(k) / kPowersOfTen[decimals];
                return form;
            }
        }
        const double rounded = std::fabs(times) < kExactLimit ? double(RoundedWhole(times)) / precision.getScale()
                                                              : precision.round(value);
        const double scaled = rounded * kPowersOfTen[decimals];
        if (std::fabs(scaled) < kShortLimit) {
            const std::int64_t n = RoundedWhole(scaled);
            if (std::fabs(scaled - double(n)) < 0.25) {
                form.kind = ShortForm::kScaled;
                form.n = n;
                form.back = n == 0 ? 0.0 : double(n) / kPowersOfTen[decimals];
            }
        }
    }
    return form;
}
} // namespace

bool CMprFile::NumberValue(double value, const CPrecision& precision, double& back)
{
    if (!std::isfinite(value))
        return false;
    double fraction = 0, intPart = 0;
    const ShortForm form = ShortFormOf(value, precision, fraction, intPart);
    if (form.kind != ShortForm::kGeneral) {
        back = form.back;
        return true;
    }
    char text[kNumberChars];
    return FormatNumber(value, precision, text, back) != 0;
}

std::size_t CMprFile::FormatNumber(double value, const CPrecision& precision, char (&buffer)[kNumberChars],
                                   double& back)
{
    if (!std::isfinite(value))
        return 0;
    char* end = buffer;
    double intPart = 0, fraction = 0;
    const ShortForm form = ShortFormOf(value, precision, fraction, intPart);
    const std::uint32_t decimals = precision.getDecimals();
    if (form.kind == ShortForm::kWhole) {
        back = form.back;
        return std::size_t(std::to_chars(buffer, buffer + sizeof buffer, form.n).ptr - buffer);
    }
    if (form.kind == ShortForm::kScaled) {
        back = form.back;
        return std::size_t(WriteScaled(buffer, form.n, int(decimals)) - buffer);
    }
    if (fraction == 0.0) {
        // Whole numbers from their own digits, whatever their size.
        end = std::to_chars(buffer, buffer + sizeof buffer, intPart, std::chars_format::fixed).ptr;
    } else {
        const double rounded = precision.round(value);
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
    std::size_t length = std::size_t(end - buffer);
    // A value that rounds to zero is zero, never "-0".
    if (length == 2 && buffer[0] == '-' && buffer[1] == '0') {
        buffer[0] = '0';
        length = 1;
    }
    back = 0.0;
    std::from_chars(buffer, buffer + length, back);
    if (back == 0.0)
        back = 0.0;
    return length;
}

void CMprFile::AppendPlainDouble(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
        return;
    }
    char buffer[400];
    // Most values have at most six decimals: their product with 10^6 is then
    // a whole number. Below 2^52 the exact product lies within a quarter of
    // it, so it is the six decimals that the general form rounds to, written
    // without the general form's cost. The sign of a zero is kept.
    const double times = value * 1e6;
    if (std::fabs(times) < kExactLimit && times == double(std::int64_t(times))) {
        const auto n = std::int64_t(times);
        const std::uint64_t magnitude = n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
        char* end = buffer;
        if (std::signbit(value))
            *end++ = '-';
        end = std::to_chars(end, end + 24, magnitude / 1000000).ptr;
        *end++ = '.';
        std::uint64_t fraction = magnitude % 1000000;
        for (int i = 5; i >= 0; --i, fraction /= 10)
            end[i] = char('0' + fraction % 10);
        out.append(buffer, std::size_t(end + 6 - buffer));
        return;
    }
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    out.append(buffer, std::size_t(end - buffer));
}

std::string CMprFile::PlainDouble(double value)
{
    std::string text;
    AppendPlainDouble(text, value);
    return text;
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
        Append(text.substr(from, std::min(to, text.size()) - from), Quoted());
    if (newline)
        text_ += '\n';
    SpillIfLarge();
}

void CMprFile::WriteLine(std::string_view text, bool newline)
{
    Append(text, false);
    if (newline)
        text_ += '\n';
    SpillIfLarge();
}

void CMprFile::AppendElementHead(std::string& out, char kind, std::int32_t number)
{
    char buffer[16];
    out += "$E";
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    out += "\nK";
    out += kind;
    out += '\n';
}

void CMprFile::AppendContourHead(std::string& out, std::int32_t number)
{
    char buffer[16];
    out += ']';
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    out += '\n';
    AppendElementHead(out, 'P', 0);
}

void CMprFile::WriteElementHead(char kind, std::int32_t number)
{
    AppendElementHead(text_, kind, number);
    SpillIfLarge();
}

void CMprFile::WriteContourHead(std::int32_t number)
{
    AppendContourHead(text_, number);
    SpillIfLarge();
}

void CMprFile::WriteCleanLines(std::string_view lines)
{
    text_ += lines;
    SpillIfLarge();
}

void CMprFile::WriteCleanLines(std::string_view lines, std::string_view bytes)
{
    // The bytes follow what is collected once that is in the file: a
    // character whose bytes are not all there yet takes the lines' text.
    if (!path_.empty() && !bytes.empty() && !text_.empty())
        Spill(false);
    if (path_.empty() || bytes.empty() || !text_.empty()) {
        WriteCleanLines(lines);
        return;
    }
    WriteBytes(bytes);
}

std::string CMprFile::Cleaned(std::string_view text)
{
    for (const char ch : text)
        if (ch == '\r' || ch == '\n' || (ch == '"' && Quoted()))
            return Clean(text, Quoted());
    return std::string(text);
}

void CMprFile::WriteContourNumber(std::int32_t n)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    WriteText("KO", buffer, false, true);
}

std::string CMprFile::FileBytes()
{
    std::string out;
    Encode(text_, out, true);
    FlushWarnings();
    return out;
}

namespace {
// Copies the plain (ASCII) bytes of text from i on to `to`, a CR before each
// line end, up to the first other byte or the end; where it stopped. The
// room at `to` is a byte for each byte of text from i on and one more for
// each line end among them.
std::size_t CopyPlain(std::string_view text, std::size_t i, char*& to)
{
    for (;;) {
        if constexpr (std::endian::native == std::endian::little) {
            // Eight plain bytes at a time: stored whole, and again from each
            // line end on, one further, behind its CR. The stores reach at most
            // 15 bytes and one for each line end of the word past where the
            // word's output begins: the room made for the word and the eight
            // bytes after it covers them.
            while (i + 16 <= text.size()) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + i, 8);
                if (word & 0x8080808080808080u)
                    break;
                // The top bit of each byte that is a line end (a zero byte of x).
                const std::uint64_t x = word ^ 0x0a0a0a0a0a0a0a0au;
                std::uint64_t lineEnds = ~(((x & 0x7f7f7f7f7f7f7f7fu) + 0x7f7f7f7f7f7f7f7fu) | x) & 0x8080808080808080u;
                std::memcpy(to, &word, 8);
                int done = 0;
                while (lineEnds) {
                    const int at = std::countr_zero(lineEnds) / 8;
                    to += at - done;
                    *to++ = '\r';
                    const std::uint64_t rest = word >> (8 * at);
                    std::memcpy(to, &rest, 8);
                    done = at;
                    lineEnds &= lineEnds - 1;
                }
                to += 8 - done;
                i += 8;
            }
        }
        if (i >= text.size())
            return i;
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0x80)
            return i;
        if (lead == '\n')
            *to++ = '\r';
        *to++ = char(lead);
        ++i;
    }
}
} // namespace

bool CMprFile::EncodePlain(std::string_view text, std::string& out)
{
    // Exactly the room that plain text takes: a block's bytes stay near the
    // size of its lines, not twice it, while the section's blocks wait.
    out.resize(text.size() + std::size_t(std::count(text.begin(), text.end(), '\n')));
    char* to = out.data();
    const bool plain = CopyPlain(text, 0, to) == text.size();
    out.resize(plain ? std::size_t(to - out.data()) : 0);
    return plain;
}

std::size_t CMprFile::Encode(std::string_view text, std::string& out, bool final)
{
    // A byte gives at most two (a line break its CR LF): room for all of them
    // first, then one pass that copies plain bytes as they are.
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    char* to = out.data() + start;
    std::size_t i = 0;
    while (i < text.size()) {
        i = CopyPlain(text, i, to);
        if (i >= text.size())
            break;
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (!final && len > text.size() - i)
            break; // the rest of the character is still to come
        const std::string_view ch = text.substr(i, std::min(len, text.size() - i));
        std::string bytes;
        try {
            bytes = mox::text::utf8ToCp1252Strict(ch);
        } catch (const mox::text::EncodingError&) {
            bytes = "?";
            std::string name(ch);
            if (reportedChars_.insert(name).second)
                pendingWarnings_.push_back(std::move(name));
        }
        // One character gives one byte; should it give more, the room grows.
        const std::size_t used = std::size_t(to - out.data());
        if (bytes.size() > out.size() - used) {
            out.resize(used + bytes.size() + 2 * (text.size() - i));
            to = out.data() + used;
        }
        to = std::copy(bytes.begin(), bytes.end(), to);
        i += ch.size();
    }
    out.resize(std::size_t(to - out.data()));
    return i;
}

void CMprFile::FlushWarnings()
{
    if (log_)
        for (const std::string& name : pendingWarnings_)
            log_->Log(2, IDS_MPR_CHAR_REPLACED, {name});
    pendingWarnings_.clear();
}
