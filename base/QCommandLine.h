#pragma once
// Splits an option text into words: "/name=value" or "-name=value" words are
// switches (names compared without case), the others positional arguments.
// Errors go to onError, which a derived class implements; parse reports them
// only through its result, never by throwing.
//
// Error codes handed to onError, with their three texts:
//   0  the switch "?" was given                      -, -, -
//   1  fewer positional arguments than minArgs       count, minArgs, -
//   2  more positional arguments than maxArgs        count, maxArgs, -
//   3  a switch after a positional argument          word, -, -
//   4  a switch word without a name ("/", "-=x")     word, -, -   (taken as an argument)
//   5  a quoted value without its closing quote      word, -, -   (value empty, parse goes on)

#include "base/QString.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CQCommandLine {
public:
    CQCommandLine() = default;

    // Empties name, values, given switches and arguments.
    virtual void reset();
    virtual ~CQCommandLine() = default;
    // Called once per error; parse ignores the result.
    virtual std::int32_t onError(std::int32_t code, const CQString& first, const CQString& second,
                                 const CQString& third) = 0;

    // Adds the words of text to what earlier parses filed. maxArgs -1 means no
    // limit; with firstIsName the first word is the name. On failure everything
    // is reset.
    bool parse(const CQString& text, std::int32_t minArgs, std::int32_t maxArgs, bool firstIsName);
    // The switch's value; empty when it was not given.
    CQString getValue(const CQString& name) const;
    bool isSet(const CQString& name) const;

    const CQString& getName() const { return name_; }
    const std::vector<CQString>& getArguments() const { return arguments_; }

private:
    // Start and end (one past the last character) of the next word at or after start.
    bool nextToken(const CQString& text, std::size_t start, std::size_t& wordStart, std::size_t& wordEnd) const;
    bool addToken(const CQString& word);
    CQString switchName(const CQString& word);
    CQString switchValue(const CQString& word);

    CQString name_;
    std::map<CQString, CQString> values_;
    std::map<CQString, bool> given_;
    std::vector<CQString> arguments_;
    std::int32_t count_ = 0; // positional arguments of the current parse
    std::int32_t maxArgs_ = -1;
};
