// Every text of a resource script that holds a character beyond ASCII must
// arrive in the compiled language library unchanged: the scripts are UTF-8,
// an octal or hex escape names a Windows-1252 character, and the library
// stores texts as UTF-16. Raw data blocks (texts with an embedded zero byte)
// keep their bytes and are not texts.
#include "platform/text/Cp1252.h"
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Literal {
    std::string source; // as written
    std::string utf16; // as the library must hold it (UTF-16LE bytes)
    bool interesting = false;
    bool data = false;
};

// Decodes one quoted literal's inside (UTF-8 with C escapes and "" for a quote).
Literal decode(const std::string& inside)
{
    Literal l{inside, {}, false, false};
    std::string utf8;
    for (std::size_t i = 0; i < inside.size();) {
        const unsigned char c = static_cast<unsigned char>(inside[i]);
        if (c == '\\' && i + 1 < inside.size()) {
            const char e = inside[i + 1];
            const bool octal = e >= '0' && e <= '7';
            if (octal || e == 'x') {
                std::size_t j = i + (octal ? 1 : 2);
                const std::size_t end = std::min(inside.size(), j + (octal ? 3 : 2));
                unsigned v = 0;
                for (; j < end && std::isxdigit(static_cast<unsigned char>(inside[j])); ++j) {
                    if (octal && inside[j] > '7')
                        break;
                    v = v * (octal ? 8 : 16) + unsigned(std::stoi(inside.substr(j, 1), nullptr, 16));
                }
                l.data |= v == 0;
                l.interesting |= v >= 0x80;
                utf8 += mox::text::cp1252ToUtf8(std::string(1, char(v)));
                i = j;
            } else {
                utf8 += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                i += 2;
            }
            continue;
        }
        if (c == '"' && i + 1 < inside.size() && inside[i + 1] == '"') {
            utf8 += '"';
            i += 2;
            continue;
        }
        l.interesting |= c >= 0x80;
        utf8 += char(c);
        ++i;
    }
    for (char16_t u : mox::text::utf8ToUtf16(utf8)) {
        l.utf16 += char(u & 0xff);
        l.utf16 += char(u >> 8);
    }
    return l;
}

// The literals of a script and of the scripts it includes from its own directory.
void collect(const fs::path& script, std::vector<Literal>& out, int depth = 0)
{
    ASSERT_LT(depth, 8) << script;
    std::istringstream in(readAll(script));
    ASSERT_TRUE(fs::exists(script)) << script;
    static const std::regex include(R"re(^\s*#include\s+"([^"]+)")re");
    static const std::regex quoted(R"re("((?:[^"\\]|\\.|"")*)")re");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, include)) {
            const fs::path inc = script.parent_path() / m[1].str();
            const std::string ext = inc.extension().string();
            if (fs::exists(inc) && (ext == ".rc" || ext == ".rci"))
                collect(inc, out, depth + 1);
            continue;
        }
        const std::string code = line.substr(0, line.find("//"));
        for (auto it = std::sregex_iterator(code.begin(), code.end(), quoted); it != std::sregex_iterator(); ++it) {
            Literal l = decode((*it)[1].str());
            if (l.interesting && !l.data)
                out.push_back(std::move(l));
        }
    }
}

} // namespace

TEST(ResourceTexts, NonAsciiTextsSurviveTheResourceCompiler)
{
    const fs::path src = MOX_SOURCE_DIR;
    const fs::path bin = MOX_BIN_DIR;
    const struct {
        const char* script;
        const char* library;
    } libraries[] = {
        {"controls/tree/res/Arbor60DEU.rc", "Arbor60DEU.res"},
        {"controls/msglog/res/Ledra60DEU.rc", "Ledra60DEU.res"},
        {"caddoc/Figura60DEU.rc", "Figura60DEU.res"},
        {"postproc/res/MoxIf60DEU.rc", "MoxIf60DEU.res"},
        {"app/res/Mox5DEU.rc", "Mox5DEU.res"},
    };
    bool copyrightSeen = false;
    for (const auto& lib : libraries) {
        SCOPED_TRACE(lib.script);
        std::vector<Literal> texts;
        collect(src / lib.script, texts);
        const std::string compiled = readAll(bin / lib.library);
        ASSERT_FALSE(compiled.empty()) << lib.library;
        for (const Literal& t : texts) {
            EXPECT_NE(compiled.find(t.utf16), std::string::npos) << "lost or changed: \"" << t.source << "\"";
            copyrightSeen |= t.source.find("Copyright") != std::string::npos;
        }
    }
    EXPECT_TRUE(copyrightSeen) << "the tree's about box text is among the checked ones";
}
