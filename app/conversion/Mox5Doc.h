#pragma once
// The program's document: its connection to the servers and the conversion.
// The frame hands it the hosted controls, loads through it and calls Convert.
//
//   CMox5Doc doc(msgLog);                      // the frame's message log
//   doc.Connection().SetProgressFactory(...);  // with a display: the progress dialog
//   doc.Connection().SetQuestion(...);         // with a display: the launch question
//   doc.Connect(profileEditor, view, info);
//   doc.LoadFromCommandLine(context, drawing, vcv, profile, convertValue, 3);
//   int result = doc.Convert();                // -1: succeeded, close the program

#include "app/conversion/ConversionRun.h"
#include "app/conversion/DocConnection.h"

#include <optional>
#include <string>

class CMox5Doc {
public:
    explicit CMox5Doc(mox::com::IDispatch* msgLog = nullptr) : connection_(msgLog) {}

    CDocConnection& Connection() { return connection_; }
    // Makes the experts of the sections 3, 4, 5 and 7 (drilling, saw, contours).
    void SetExpertFactory(CConversionRun::ExpertFactory factory) { factory_ = std::move(factory); }

    // One conversion: the highest message level of the run, or -1 when it
    // succeeded and the command line asked to end after success (the caller
    // then closes the program).
    int Convert();

    // The end-after-success flag follows "Convert=" (0 or more sets it; a
    // missing value is -1); then context, drawing and profile are loaded.
    bool LoadFromCommandLine(const std::optional<std::string>& context, const std::string& drawing, bool vcv,
                             const std::optional<std::string>& profile, int convertValue, short missingLevel);
    bool Connect(mox::com::IDispatch* profileEditor, mox::com::IUnknown* drawingView, mox::com::IUnknown* drawingInfo)
    {
        connection_.Connect(profileEditor, drawingView, drawingInfo);
        return true;
    }
    void Disconnect() { connection_.Disconnect(); }
    bool LoadDrawing(const std::string& path) { return connection_.LoadDrawing(path, 2); }
    long MultipleDocuments(long mode) { return connection_.MultipleDocuments(mode); }
    bool ManageDrawings() { return connection_.ManageDrawings(); }
    bool GetContextName(std::string& out) const { return connection_.GetContextName(out); }
    bool SelectContext(const std::string& name) { return connection_.SelectContext(name); }
    bool EndAfterSuccess() const { return endAfterSuccess_; }

private:
    CDocConnection connection_;
    CConversionRun::ExpertFactory factory_;
    bool endAfterSuccess_ = false;
};
