/*
 * Turns the argument list into one object holding the drawing's name, the option values and the
 * switches, and serves them back as flags, a convert mode and list lines. Parse decides for each
 * argument whether it is a flag or a plain name and hands it to ParseParam, which stores it or
 * notes it as passed over; behind "--" Parse stores the arguments itself. The getters only read
 * that state, so they are meaningful once Parse has run. CommandLine gives callers the shared
 * object, while the text loader is shared by all objects and has its own lock.
 */
#include "app/program/Mox5CommandLineInfo.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace mox::app {
namespace {

constexpr std::uint32_t IDS_FILENAME_LINE = 61273;

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // The casts matter: tolower is undefined for negative values, which a plain char holds for
    // bytes of non-ASCII file names.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithNoCase(a, b); }

// The order is fixed: ParseParam pairs entry i with the i-th of its target fields, so a new option
// must be added at the same place in both.
constexpr std::string_view kValueOptions[] = {"Profile=", "Context=", "Logfile=", "Logitems=", "Convert="};
constexpr std::string_view kWords[] = {"NoNLS", "Diravodar", "VCV"};

bool isOptionWord(std::string_view text)
{
    for (auto option : kValueOptions)
        if (startsWithNoCase(text, option))
            return true;
    for (auto word : kWords)
        if (equalsNoCase(text, word))
            return true;
    return false;
}

// An empty argument becomes "" so that it stays visible in the joined text, and an inner quote
// gets a backslash: a b"c turns into "a b\"c".
std::string quoteIfNeeded(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::mutex g_loaderMutex;
std::function<std::optional<std::string>(std::uint32_t)> g_loader;

} // namespace

void CMox5CommandLineInfo::SetTextLoader(std::function<std::optional<std::string>(std::uint32_t)> loader)
{
    std::lock_guard lock(g_loaderMutex);
    g_loader = std::move(loader);
}

void CMox5CommandLineInfo::Parse(const std::vector<std::string>& args)
{
    raw_.clear();
    passedOver_.clear();
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i)
            raw_ += ' ';
        raw_ += quoteIfNeeded(arg);
        // Behind "--" stands the drawing, whatever its name looks like: a
        // script that converts every file of a folder cannot be told an
        // option by a file named "-Logfile=...".
        if (optionsEnded) {
            if (fileName_.empty())
                fileName_ = arg;
            else
                passedOver_.push_back({arg, false});
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const bool last = i + 1 == args.size();
        const bool flagChar = !arg.empty() && (arg[0] == '/' || arg[0] == '-');
        // ParseParam may get the argument without its flag character, but the passed-over list
        // shows it as typed. The guard object resets the pointer however the iteration ends, so a
        // later direct call of ParseParam falls back to its own parameter.
        given_ = &arg;
        struct Done {
            const std::string*& given;
            ~Done() { given = nullptr; }
        } done{given_};
        if (!flagChar) {
            ParseParam(arg, false, last);
            continue;
        }
        // For "/home/user/part.dxf" the rest still holds a slash and is no option, so the argument
        // goes on whole, as a path. "/Profile=/home/p.ini" holds one too, but isOptionWord
        // recognises it and it loses its first character.
        const std::string stripped = arg.substr(1);
        // "/home/user/part.dxf" is a drawing, "/Profile=/home/p.ini" and "/h" stay options.
        if (arg[0] == '/' && stripped.find('/') != std::string::npos && !isOptionWord(stripped))
            ParseParam(arg, false, last);
        else
            ParseParam(stripped, true, last);
    }
}

void CMox5CommandLineInfo::ParseParam(const std::string& param, bool isFlag, bool /*isLast*/)
{
    std::optional<std::string>* const targets[] = {&profile_, &context_, &logFile_, &logItems_, &convert_};
    for (std::size_t i = 0; i < std::size(kValueOptions); ++i) {
        // Value options are tested before the flag character counts, so "Profile=a.ini" is never
        // taken for a drawing. "Profile=" alone stores an empty string, which IsSet still reports
        // as given.
        if (startsWithNoCase(param, kValueOptions[i])) {
            *targets[i] = param.substr(kValueOptions[i].size());
            return;
        }
    }
    if (equalsNoCase(param, "NoNLS")) {
        noLanguage_ = true;
        return;
    }
    if (equalsNoCase(param, "Diravodar")) {
        translation_ = true;
        return;
    }
    if (equalsNoCase(param, "VCV")) {
        curveSteps_ = true;
        return;
    }
    // What the general parsing does with the rest: the first argument without
    // a flag character names the drawing. Its print, DDE, embedding and
    // registration flags have no use in this program and are ignored.
    const std::string& given = given_ ? *given_ : param;
    if (!isFlag && fileName_.empty())
        fileName_ = param;
    else if (!isFlag)
        passedOver_.push_back({given, false});
    // Only the first character decides, so "-h", "-Help" and "-?" all ask for help. A lone "-"
    // arrives here as an empty flag and is passed over.
    if (isFlag && !param.empty() && (param[0] == 'h' || param[0] == 'H' || param[0] == '?'))
        help_ = true;
    else if (isFlag)
        passedOver_.push_back({given, true});
}

bool CMox5CommandLineInfo::IsSet(int index) const
{
    switch (index) {
    case NoDrawing:
        return fileName_.empty();
    case Profile:
        return profile_.has_value();
    case Context:
        return context_.has_value();
    case Logfile:
        return logFile_.has_value();
    case Logitems:
        return logItems_.has_value();
    case Convert:
        return convert_.has_value();
    case NoNLS:
        return noLanguage_;
    case Help:
        return help_;
    case Vcv:
        return curveSteps_;
    case Diravodar:
        return translation_;
    default:
        return false;
    }
}

int CMox5CommandLineInfo::GetConvertMode() const
{
    if (!convert_)
        return -1;
    // Leading blanks, an optional sign, digits up to the first other character.
    const std::string& v = *convert_;
    // Traced for " -12x": the blank is skipped, the sign sets negative, the digits give 12, the x
    // ends the loop and the result is -12. "Convert=" without a number leaves value at 0.
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        negative = v[i++] == '-';
    long long value = 0;
    for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) {
        value = value * 10 + (v[i] - '0');
        // Clamping after each digit keeps the next multiplication by ten far inside long long, and
        // the final cast fits an int with either sign.
        if (value > 0x7fffffffLL)
            value = 0x7fffffffLL; // a huge number stays a large positive mode
    }
    return static_cast<int>(negative ? -value : value);
}

bool CMox5CommandLineInfo::GetValueText(int index, std::string& text) const
{
    // Entry n of the list sits at n - 1, because entry 0 is the file name. An option not given and
    // one given empty both show as an empty text here; IsSet tells them apart.
    const std::optional<std::string>* const values[] = {&profile_, &context_, &logFile_, &logItems_, &convert_};
    switch (index) {
    case 0:
        text = fileName_;
        return true;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        text = values[index - 1]->value_or("");
        return true;
    case 6:
        text = BoolText(noLanguage_);
        return true;
    case 7:
        text.clear();
        return true;
    default:
        return false;
    }
}

bool CMox5CommandLineInfo::GetListLine(int index, std::string& name, std::string& value) const
{
    static constexpr const char* kNames[] = {
        nullptr, "-Profile=", "-Context=", "-Logfile=", "-Logitems=", "-Convert=", "-NoNLS : ", "-h / -?"};
    // Only this name is fetched at each call; the others are fixed texts. Without a loader, or
    // when it finds no string, the name becomes empty. An index outside 0 to 7 leaves both name
    // and value untouched and returns false.
    if (index == 0) {
        std::optional<std::string> text;
        {
            std::lock_guard lock(g_loaderMutex);
            if (g_loader)
                text = g_loader(IDS_FILENAME_LINE);
        }
        name = text.value_or("");
    } else if (index > 0 && index <= 7) {
        name = kNames[index];
    }
    return GetValueText(index, value);
}

CMox5CommandLineInfo& CommandLine()
{
    // Built at the first call, which the language makes safe across threads; later reads and
    // writes of the object are not locked.
    static CMox5CommandLineInfo info;
    return info;
}

} // namespace mox::app
