#pragma once
// The UI layer's dialogs answered by a script: message boxes are recorded and
// answered in turn (OK when the script is empty), file dialogs return the
// queued paths (cancel when none is left).

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/WindowStyles.h"

#include <deque>
#include <string>
#include <vector>

namespace mox::translate::testing {

struct Shown {
    std::string text, caption;
    unsigned type = 0;
};

class ScriptedDialogs : public ui::DialogProvider {
public:
    ScriptedDialogs() { ui::setDialogProvider(this); }
    ~ScriptedDialogs() override { ui::setDialogProvider(nullptr); }

    std::vector<Shown> shown;
    std::deque<int> answers;
    std::deque<std::string> files;
    std::vector<std::string> fileTitles;

    int messageBox(QWidget*, const std::string& text, const std::string& caption, unsigned type) override
    {
        shown.push_back({text, caption, type});
        if (answers.empty())
            return ui::IDOK;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> openFileName(QWidget*, const ui::FileDialogOptions& o) override { return next(o); }
    std::optional<std::string> saveFileName(QWidget*, const ui::FileDialogOptions& o) override { return next(o); }

private:
    std::optional<std::string> next(const ui::FileDialogOptions& o)
    {
        fileTitles.push_back(o.title);
        if (files.empty())
            return std::nullopt;
        std::string f = files.front();
        files.pop_front();
        return f;
    }
};

} // namespace mox::translate::testing
