#pragma once
// The about box: the version information of the program and of every server
// module with their language libraries. Typing a hidden key sequence in the
// box enables a tool that registers a chosen module again; after a
// successful registration and OK the program ends, since the changes take
// effect only after a restart.

#include "platform/automation/HResult.h"
#include "platform/ui/TemplateDialog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mox::app {

// Watches key presses (virtual-key codes) for the two sequences.
class CAboutKeyRecogniser {
public:
    static constexpr const char* kSequence1 = "HALBRINTOXUMEV";
    static constexpr const char* kSequence2 = "PLOVANTU";

    enum class Outcome { Pass, Consumed, CompletedFirst, CompletedSecond };
    // What became of the key: passed on to the box, consumed, or consumed as
    // the last key of a sequence.
    Outcome Key(int virtualKey);
    // Escape after the first sequence: back to idle.
    void Reset()
    {
        state_ = -1;
        position_ = 0;
    }
    int State() const { return state_; }

private:
    int state_ = -1; // -1 idle, 1 or 2 reading that sequence, -2 a sequence was completed
    int position_ = 0;
};

// The message box text of a registration's result.
std::string RegistrationResultText(com::HRESULT result, const std::string& path);

class CAboutDlg {
public:
    explicit CAboutDlg(QWidget* parent);
    ~CAboutDlg();
    ui::TemplateDialog* Dialog() const { return dialog_.get(); }

    // Adds the lines of one module; false when its version information cannot be read.
    bool AddModuleLines(const std::string& path, const std::optional<std::string>& languagePath);
    std::vector<std::string> Lines() const;

    // A key press that reaches the box (true: consumed).
    bool OnKey(int virtualKey);
    int KeyState() const { return keys_.State(); }
    bool RegistrationEnabled() const { return registration_; }
    // The registration tool for a module file; its result box is shown. In
    // normal use the file comes from a file dialog opened at the selected line.
    void RegisterModuleFile(const std::string& path);
    void RegisterModule();
    bool Restart() const { return restart_; }
    // OK: 1 after a successful registration (the program then ends), else 0.
    void OnOK();

    // The modules the box lists: the program, then the servers that are registered.
    void Fill();

private:
    void AddLine(const std::string& line);
    void OnEscape();

    std::unique_ptr<ui::TemplateDialog> dialog_;
    CAboutKeyRecogniser keys_;
    bool registration_ = false;
    bool restart_ = false;
    bool listHidden_ = false;
    QObject* keyFilter_ = nullptr;
};

} // namespace mox::app
