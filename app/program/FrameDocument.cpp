/*
 * Links one drawing object to the hosted controls and loads drawings and profiles through them.
 * Connect has to succeed before the loading calls, because it creates the drawing object and
 * remembers the editor they use; Disconnect cuts the links but keeps the drawing object.
 * LoadFromCommandLine and LoadDrawing share one private load path, which logs a drawing it cannot
 * load and also returns false.
 */
#include "app/program/FrameDocument.h"

#include "app/program/Mox5App.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Resources.h"
#include "app/program/ServerIds.h"
#include "caddoc/ICadDoc60.h"
#include "controls/msglog/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"

#include <filesystem>

namespace mox::app {
namespace {

constexpr std::uint32_t IDS_DRAWING_NOT_FOUND = 61245;

// The document until the conversion library's document takes its place: it
// links the drawing document to the hosted controls and loads what the
// command line names; a conversion is refused with an error in the log.
class CDrawingDocument : public CFrameDocument {
public:
    // The drawing object is created only once, so a Connect after a Disconnect reuses it. When the
    // creation fails, nothing is wired.
    bool Connect(com::IDispatch* editor, com::IDispatch* view, com::IDispatch* info) override
    {
        if (!drawing_ && com::failed(com::createInstance(kCadDocProgId, drawing_))) {
            log(4, FormatText(61209, {"CadDoc60", "Figura60.OCX"}));
            return false;
        }
        editor_ = editor;
        com::invoke(drawing_, caddoc::ICadDoc60::SetCadView60, static_cast<com::IUnknown*>(view));
        com::invoke(drawing_, caddoc::ICadDoc60::SetCadInfo60, static_cast<com::IUnknown*>(info));
        // Comes last, so that the editor receives a drawing document that already has its view and
        // information pane.
        com::invoke(editor_, EdProfileIds::SetCadDoc60, drawing_.get());
        return true;
    }
    void Disconnect() override
    {
        // Reset runs while the view and the information pane are still linked. The null pointers
        // then cut those links before the frame deletes the controls.
        com::invoke(drawing_, caddoc::ICadDoc60::Reset);
        editor_ = nullptr;
        com::invoke(drawing_, caddoc::ICadDoc60::SetCadInfo60, static_cast<com::IUnknown*>(nullptr));
        com::invoke(drawing_, caddoc::ICadDoc60::SetCadView60, static_cast<com::IUnknown*>(nullptr));
    }
    bool LoadFromCommandLine(const CMox5CommandLineInfo& commandLine, short missingLevel) override
    {
        com::putProperty(drawing_, caddoc::ICadDoc60::VtxCreateVisual,
                         long(commandLine.IsSet(CMox5CommandLineInfo::Vcv) ? 1 : 0));
        const bool drawing = LoadDrawingAt(commandLine.FileName(), missingLevel);
        std::int32_t ok = 0;
        // The profile is loaded even when the drawing was not, so one start attempts both, but the
        // result needs both. A call that fails without writing ok leaves it 0, which counts as
        // failure.
        com::invoke(editor_, EdProfileIds::LoadProfile, com::Variant(commandLine.ProfileValue().value_or("")), &ok);
        return drawing && ok;
    }
    bool LoadDrawing(const std::string& path) override { return LoadDrawingAt(path, 2); }
    // Modes 0 and 1 are set; another value, such as -1, only queries. The result is read back from
    // the drawing object rather than copied from mode.
    long MultipleDocuments(long mode) override
    {
        if (mode == 0 || mode == 1)
            com::putProperty(drawing_, caddoc::ICadDoc60::DocumentMultiple, mode);
        long current = 0;
        com::getProperty(drawing_, caddoc::ICadDoc60::DocumentMultiple, current);
        return current;
    }
    bool ManageDrawings() override
    {
        long changed = 0;
        return com::succeeded(com::invoke(drawing_, caddoc::ICadDoc60::DocumentDialog, com::Variant(), &changed));
    }
    bool GetContextName(std::string& name) override
    {
        name.clear();
        return false;
    }
    bool SelectContext(const std::string&) override { return false; }
    int Convert() override
    {
        log(4, "Die Konvertierung ist in diesem Programmstand nicht enthalten.");
        return 4;
    }

private:
    void log(short level, const std::string& text) { com::invoke(MsgLog(), msglog::IMsgLog::AddT, level, text); }

    // An empty path succeeds, since a start need not name a drawing. The handle keeps its -1 when
    // the path is no regular file, so a missing file and an unreadable one end in the same
    // message.
    bool LoadDrawingAt(const std::string& path, short missingLevel)
    {
        if (path.empty())
            return true;
        long handle = -1;
        // With an error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            com::invoke(drawing_, caddoc::ICadDoc60::DocumentLoad, &handle, path);
        // A drawing the document could not read (handle 0) is not loaded.
        if (handle == -1 || handle == 0) {
            log(missingLevel, FormatText(IDS_DRAWING_NOT_FOUND, {path}));
            return false;
        }
        return true;
    }

    com::ComPtr<com::IDispatch> drawing_;
    // Borrowed from the hosted control without a reference, so it is used only between Connect and
    // Disconnect.
    com::IDispatch* editor_ = nullptr;
};

} // namespace

std::unique_ptr<CFrameDocument> CreateFrameDocument() { return std::make_unique<CDrawingDocument>(); }

} // namespace mox::app
