#pragma once
// What the frame, its views and its dialogs need of the program's document:
// the link to the servers (drawing document, context, profile editor) and the
// conversion. The conversion library's document provides it.

#include "platform/automation/Dispatch.h"

#include <functional>
#include <memory>
#include <string>

namespace mox::app {

class CMox5CommandLineInfo;

class CFrameDocument {
public:
    virtual ~CFrameDocument() = default;

    // Hands the hosted controls to the document (it creates the context and
    // the drawing document and wires them to the controls).
    virtual bool Connect(com::IDispatch* profileEditor, com::IDispatch* drawingView, com::IDispatch* drawingInfo) = 0;
    virtual void Disconnect() = 0;
    // Context, drawing and profile named on the command line; a missing
    // drawing is reported at missingLevel.
    virtual bool LoadFromCommandLine(const CMox5CommandLineInfo& commandLine, short missingLevel) = 0;
    virtual bool LoadDrawing(const std::string& path) = 0;
    virtual long MultipleDocuments(long mode) = 0;
    virtual bool ManageDrawings() = 0;
    virtual bool GetContextName(std::string& name) = 0;
    virtual bool SelectContext(const std::string& name) = 0;
    // One conversion: the highest message level, or -1 when it succeeded and
    // the program is being closed.
    virtual int Convert() = 0;
    // The process ends after the next conversion (an unattended run without
    // a display): what the conversion built is left to the system then.
    virtual void EndProcessAfterConversion() = 0;
    // A run that ends without converting: the former MPR file of the drawing,
    // when there is one, is named with its time (it is not this run's).
    virtual void TellKeptMpr(const std::string& drawing) = 0;
    // Selects the drawing entity a message names (its handle); false when it names none.
    virtual bool SelectEntity(long handle) = 0;
    // Called with the file name of every drawing loaded (for the recent-file list).
    virtual void SetRecentFileHook(std::function<void(const std::string& path)> hook) = 0;
};

// The program's document (CMox5Doc), bound to the global message log.
std::unique_ptr<CFrameDocument> CreateFrameDocument();

} // namespace mox::app
