/*
 * Cuts an option text into words at white space outside quotes and files each one as a switch or a
 * positional argument. parse drives the work: nextToken finds the bounds of a word, and addToken
 * sorts it with the help of switchName and switchValue. Switch names are stored in upper case, so
 * getValue and isSet fold their argument the same way before the lookup. Filed words add up over
 * several parses, while the argument count starts again with each one.
 */
#include "base/QCommandLine.h"

namespace {

// isspace of the C locale; bytes of 0x80 and above are never white space.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

CQString upper(CQString s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

void CQCommandLine::reset()
{
    name_.clear();
    values_.clear();
    // Forgotten too, so that isSet agrees with getValue after a failed parse
    // and a "?" of a failed parse does not fail every later one.
    given_.clear();
    arguments_.clear();
}

bool CQCommandLine::nextToken(const CQString& text, std::size_t start, std::size_t& wordStart,
                              std::size_t& wordEnd) const
{
    std::size_t i = start;
    while (i < text.size() && isWhite(text[i]))
        ++i;
    if (i >= text.size())
        return false;
    wordStart = i;
    // A quote turns the quoted state on or off anywhere in the word, so /f="a b" x gives a first
    // word with bounds 0 and 8. A quote left open takes the rest of the text.
    bool quoted = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && isWhite(text[i]))
            break;
    }
    wordEnd = i;
    return true;
}

bool CQCommandLine::parse(const CQString& text, std::int32_t minArgs, std::int32_t maxArgs, bool firstIsName)
{
    count_ = 0;
    maxArgs_ = maxArgs;
    std::size_t start = 0;
    std::size_t wordStart = 0;
    std::size_t wordEnd = 0;
    if (firstIsName) {
        if (!nextToken(text, start, wordStart, wordEnd))
            return false;
        name_ = text.substr(wordStart, wordEnd - wordStart);
        // wordEnd + 1 may lie past the end of the text; nextToken then finds no word.
        start = wordEnd + 1;
    }
    while (nextToken(text, start, wordStart, wordEnd)) {
        if (!addToken(text.substr(wordStart, wordEnd - wordStart))) {
            reset();
            return false;
        }
        start = wordEnd + 1;
    }
    // Asked after all words are filed but before the minimum check, so a "?" with too few
    // arguments reports code 0, not 1.
    if (isSet("?")) {
        onError(0, {}, {}, {});
        reset();
        return false;
    }
    if (count_ < minArgs) {
        onError(1, std::to_string(count_), std::to_string(minArgs), {});
        reset();
        return false;
    }
    return true;
}

bool CQCommandLine::addToken(const CQString& word)
{
    const CQString name = switchName(word);
    if (!name.empty()) {
        if (count_ != 0) {
            onError(3, word, {}, {});
            return false;
        }
        // A repeated switch overwrites its value: /a=1 /A=2 leaves A with 2.
        values_[name] = switchValue(word);
        given_[name] = true;
        return true;
    }
    ++count_;
    if (maxArgs_ != -1 && count_ > maxArgs_) {
        onError(2, std::to_string(count_), std::to_string(maxArgs_), {});
        return false;
    }
    if (!word.empty() && word.front() == '"' && word.back() == '"')
        arguments_.push_back(word.size() >= 2 ? word.substr(1, word.size() - 2) : CQString());
    else
        arguments_.push_back(word);
    return true;
}

CQString CQCommandLine::switchName(const CQString& word)
{
    if (word.empty() || (word[0] != '/' && word[0] != '-'))
        return {};
    const std::size_t equals = word.find('=');
    const CQString name = word.substr(1, equals == CQString::npos ? CQString::npos : equals - 1);
    if (name.empty()) {
        onError(4, word, {}, {});
        return {};
    }
    return upper(name);
}

CQString CQCommandLine::switchValue(const CQString& word)
{
    const std::size_t equals = word.find('=');
    if (equals == CQString::npos)
        return {};
    const CQString value = word.substr(equals + 1);
    if (value.empty() || value.front() != '"')
        return value;
    // The size test keeps a lone quote, which is both first and last character, from passing as a
    // closed pair.
    if (value.size() >= 2 && word.back() == '"')
        return value.substr(1, value.size() - 2);
    onError(5, word, {}, {});
    return {};
}

CQString CQCommandLine::getValue(const CQString& name) const
{
    auto it = values_.find(upper(name));
    return it == values_.end() ? CQString() : it->second;
}

bool CQCommandLine::isSet(const CQString& name) const
{
    auto it = given_.find(upper(name));
    return it != given_.end() && it->second;
}
