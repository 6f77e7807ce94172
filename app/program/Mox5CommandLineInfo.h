#pragma once
// The one command-line object of the main program: which drawing, profile and
// context to load, the message log file and its items, whether to convert at
// once ("Convert="), and the switches "NoNLS", "Diravodar" and "VCV".
//
// Options and words are recognised with or without a leading "/" or "-" and
// in any case of letters; the option words are prefixes ("Profile=" followed
// by anything). A repeated option replaces the earlier value. On Linux "/" also
// begins every absolute path: an argument that starts with "/", holds a further
// "/" and is none of the options is a path (the drawing), not a flag. "--"
// ends the options: the argument behind it is the drawing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mox::app {

class CMox5CommandLineInfo {
public:
    // Indices of IsSet.
    enum : int {
        NoDrawing = 0,
        Profile = 1,
        Context = 2,
        Logfile = 3,
        Logitems = 4,
        Convert = 5,
        NoNLS = 6,
        Help = 7,
        Vcv = 8,
        Diravodar = 9
    };

    // Fills the object from the arguments behind the program's name, as the
    // start does once before anything else runs.
    void Parse(const std::vector<std::string>& args);

    // One argument, its leading "/" or "-" already removed (isFlag tells
    // whether there was one); isLast for the last argument.
    void ParseParam(const std::string& param, bool isFlag, bool isLast);

    bool IsSet(int index) const;
    // -1 without "Convert=", else its value read as a decimal number (0 when it
    // does not start with one).
    int GetConvertMode() const;
    // Entries 0 to 7 of the option list: true with the text; false beyond.
    bool GetValueText(int index, std::string& text) const;
    // The list line's name and value; the name of entry 0 comes from the
    // program's current resources (string 61273), so it follows the language.
    bool GetListLine(int index, std::string& name, std::string& value) const;
    static std::string BoolText(bool flag) { return flag ? "true" : "false"; }
    bool IsFinished() const { return false; }

    const std::string& FileName() const { return fileName_; }
    // The arguments as one text, as the command-line dialog shows them.
    const std::string& RawCommandLine() const { return raw_; }

    const std::optional<std::string>& ProfileValue() const { return profile_; }
    const std::optional<std::string>& ContextValue() const { return context_; }
    const std::optional<std::string>& LogfileValue() const { return logFile_; }
    const std::optional<std::string>& LogitemsValue() const { return logItems_; }
    const std::optional<std::string>& ConvertValue() const { return convert_; }

    // Arguments the program does nothing with, as they were given: flags that
    // are none of its options, words or the help flag ("/Kontext=..."), and
    // arguments behind the drawing's name. The start warns of each.
    struct Passed {
        std::string argument;
        bool unknownOption; // else: an argument after the drawing
    };
    const std::vector<Passed>& PassedOver() const { return passedOver_; }

    // Where the name of list entry 0 comes from; tests and programs without
    // resources may replace it.
    static void SetTextLoader(std::function<std::optional<std::string>(std::uint32_t)> loader);

private:
    std::string fileName_;
    std::string raw_;
    bool help_ = false;
    bool translation_ = false;
    bool curveSteps_ = false;
    bool noLanguage_ = false;
    std::optional<std::string> profile_;
    std::optional<std::string> context_;
    std::optional<std::string> logFile_;
    std::optional<std::string> logItems_;
    std::optional<std::string> convert_;
    std::vector<Passed> passedOver_;
    // The argument as given, while Parse hands it to ParseParam.
    const std::string* given_ = nullptr;
};

// The program's one command-line object.
CMox5CommandLineInfo& CommandLine();

} // namespace mox::app
