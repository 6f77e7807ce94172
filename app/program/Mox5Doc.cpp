/*
 * Ties the document connection to the program's texts, dialogs and command line, and runs
 * conversions over it. Most methods pass straight through to the connection; the document's own
 * part is three flags that shape a conversion. LoadFromCommandLine sets two of them from the
 * convert mode, EndProcessAfterConversion sets the third, and Convert acts on them, so the command
 * line has to be loaded before the first conversion.
 */
#include "app/program/Mox5Doc.h"

#include "app/conversion/ConversionRun.h"
#include "app/conversion/progress/ProgressDlg.h"
#include "app/program/Mox5App.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"

#include <QMessageBox>

#include <filesystem>
#include <iostream>
#include <utility>

namespace mox::app {

CMox5Doc::CMox5Doc(com::IDispatch* msgLog) : connection_(msgLog)
{
    // The text is looked up at each request, so messages follow the resources in force at that
    // moment.
    connection_.SetTextSource([](std::uint32_t id) { return ModuleResources::Instance().LoadString(id); });
    // Questions only where someone can answer them.
    if (!IsHeadless()) {
        connection_.SetQuestion([](const std::string& text, const std::string& caption) {
            return ShowMessage(nullptr, text, caption, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
        });
        const std::string programDir =
            std::filesystem::path(ModuleResources::Instance().ModulePath()).parent_path().string();
        connection_.SetProgressFactory(MakeProgressFactory(ModuleResources::Instance().Current(), programDir));
    }
}

bool CMox5Doc::Connect(com::IDispatch* profileEditor, com::IDispatch* drawingView, com::IDispatch* drawingInfo)
{
    // The message log is fetched anew for each connect, replacing the one given to the
    // constructor, and must be set before the connection starts its work.
    connection_.SetMsgLog(MsgLog().get());
    return connection_.Connect(profileEditor, drawingView, drawingInfo) != 0;
}

void CMox5Doc::Disconnect() { connection_.Disconnect(); }

bool CMox5Doc::LoadFromCommandLine(const CMox5CommandLineInfo& commandLine, short missingLevel)
{
    // Without "Convert=" the mode is -1 and both flags are false. Mode 0 or 2 only ends the
    // program after a success; mode 1 also makes the first conversion count the start's messages.
    endAfterSuccess_ = commandLine.GetConvertMode() >= 0;
    countStartUp_ = commandLine.GetConvertMode() == 1;
    // The log says it too (the connection); a script reads standard error.
    if (const auto& context = commandLine.ContextValue(); context && context->empty() && !EchoesMessages())
        std::cerr << "Mox5: " << ModuleResources::Instance().LoadString(IDS_CONTEXT_EMPTY).value_or("Context=") << '\n';
    return connection_.LoadFromCommandLine(commandLine.ContextValue(), commandLine.FileName(),
                                           commandLine.IsSet(CMox5CommandLineInfo::Vcv), commandLine.ProfileValue(),
                                           missingLevel);
}

bool CMox5Doc::LoadDrawing(const std::string& path) { return connection_.LoadDrawing(path, 2); }

long CMox5Doc::MultipleDocuments(long mode) { return connection_.MultipleDocuments(mode); }

bool CMox5Doc::ManageDrawings() { return connection_.ManageDrawings(); }

bool CMox5Doc::GetContextName(std::string& name) { return connection_.GetContextName(name); }

bool CMox5Doc::SelectContext(const std::string& name) { return connection_.SelectContext(name); }

std::unique_ptr<CFrameDocument> CreateFrameDocument() { return std::make_unique<CMox5Doc>(MsgLog().get()); }

int CMox5Doc::Convert()
{
    // Without a drawing or a profile nothing can be converted: the window
    // refuses at once, as the unattended start does, each missing one in a
    // line of its own, and the former MPR file stays.
    if (!countStartUp_) {
        // Both are queried before either is reported, so a start lacking both gets two lines. The
        // result 3 is the lowest level that the end of this method does not treat as success.
        const bool drawing = connection_.HasDrawing(), profile = connection_.HasProfile();
        if (!drawing)
            connection_.Log().Log(3, IDS_RUN_NO_DRAWING);
        if (!profile)
            connection_.Log().Log(3, IDS_RUN_NO_PROFILE);
        if (!drawing || !profile)
            return 3;
    }
    CConversionRun run(connection_);
    // The exchange reads the flag and clears it in one step, so it applies to one run only; the
    // next conversion goes through the check above again.
    if (std::exchange(countStartUp_, false))
        run.CountFromStart();
    if (std::exchange(endsProcess_, false))
        run.EndsProcess();
    const short level = run.Convert();
    // Levels 0 to 2 count as success. The -1 tells the caller that the application has been asked
    // to close, while a level of 3 or more is returned and the program stays open.
    if (level < 3 && endAfterSuccess_) {
        CloseApplication();
        return -1;
    }
    return level;
}

} // namespace mox::app
