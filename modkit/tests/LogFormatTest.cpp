// Log texts formatted from formats that a translation may have broken.

#include "modkit/LogFormat.h"

#include <gtest/gtest.h>

using mox::msglog::formatLogText;

namespace {

// Runs every row through formatLogText. A bad placeholder must turn into a visible marker while
// the rest of the text is still formatted.
TEST(LogFormatTest, FormatsAreCheckedAgainstTheArgumentsPassed)
{
    struct Case {
        const char* format;
        std::vector<CSafeFormat::Arg> args;
        std::string expected;
    };
    // A refused placeholder still uses up its argument: in "%99999d|%s" the 1 goes with the
    // refused field, so "danach" reaches %s. A star takes its width from the arguments: 5 and 42
    // give three spaces and 42. Surplus arguments are ignored, as "ohne Platzhalter" shows.
    const Case cases[] = {
        {"Datei [%s] fehlt", {"a.dxf"}, "Datei [a.dxf] fehlt"},
        {"%d von %d", {3, 7}, "3 von 7"},
        {"ohne Platzhalter", {1, "x"}, "ohne Platzhalter"},
        {"100%% fertig", {}, "100% fertig"},
        {"Datei [%s] fehlt", {}, "Datei [<missing>] fehlt"},
        {"%s und %s", {"eins"}, "eins und <missing>"},
        {"Zahl %d", {"Text"}, "Zahl <wrong argument>"},
        {"gezählt%n", {5}, "gezählt<refused %n>"},
        {"%99999d|%s", {1, "danach"}, "<width out of range>|danach"},
        {"%.300f|%d", {1.5, 2}, "<width out of range>|2"},
        {"%*d|%s", {5, 42, "x"}, "   42|x"},
        {"%4d|%s", {7, "x"}, "   7|x"},
        {"Ende %", {}, "Ende %<malformed format>"},
        // A name never brings a line of its own into the log.
        {"Lade Datei: %s ...", {"Teil\nKonvertierung erfolgreich.dxf"}, "Lade Datei: Teil\\nKonvertierung erfolgreich.dxf ..."},
        {"[%s] %d [%s]", {"a\tb\r", 2, "c\x1b"}, "[a\\tb\\r] 2 [c\\x1b]"},
        {"Format\nmit Zeilen %s", {"ohne"}, "Format\nmit Zeilen ohne"},
    };
    // The format is printed on failure because the rows have no names.
    for (const Case& c : cases)
        EXPECT_EQ(formatLogText(c.format, std::span<const CSafeFormat::Arg>(c.args)), c.expected) << c.format;
}

} // namespace
