#pragma once
// How a context setting asks the user for a new value: the folder browser,
// the profile file dialog and the choice dialog. The module uses the dialogs
// of the UI layer; a test installs its own answers. Without a display nobody
// can answer, so CanAsk is false there and a reload asks nothing.

#include <optional>
#include <string>

class QWidget;

namespace mox::postproc {

class CContextSetting;

class IContextQuestions {
public:
    virtual ~IContextQuestions() = default;
    // Whether a question can be answered (a display and an application).
    virtual bool CanAsk() = 0;
    // A folder, or none when cancelled.
    virtual std::optional<std::string> BrowseFolder(QWidget* parent, const std::string& title,
                                                    const std::string& start) = 0;
    // A profile file to open, or none when cancelled.
    virtual std::optional<std::string> OpenProfile(QWidget* parent, const std::string& start) = 0;
    // The choice dialog: 0, 1 or 2, or none when cancelled (only offered with allowCancel).
    virtual std::optional<int> AskChoice(QWidget* parent, const CContextSetting& setting, bool allowCancel) = 0;

    // The questions in use (the UI layer's unless a test installed others).
    static IContextQuestions& Current();
    // Installs questions (not owned); null restores the UI layer's.
    static void Install(IContextQuestions* questions);
};

} // namespace mox::postproc
