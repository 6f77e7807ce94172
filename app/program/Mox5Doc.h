#pragma once
// The program's document: its link to the servers (the conversion library's
// document connection) and the conversion. A successful conversion with a
// "Convert=" value of 0 or more ends the program.

#include "app/conversion/DocConnection.h"
#include "app/program/FrameDocument.h"

namespace mox::app {

class CMox5Doc : public CFrameDocument {
public:
    explicit CMox5Doc(com::IDispatch* msgLog);

    bool Connect(com::IDispatch* profileEditor, com::IDispatch* drawingView, com::IDispatch* drawingInfo) override;
    void Disconnect() override;
    bool LoadFromCommandLine(const CMox5CommandLineInfo& commandLine, short missingLevel) override;
    bool LoadDrawing(const std::string& path) override;
    long MultipleDocuments(long mode) override;
    bool ManageDrawings() override;
    bool GetContextName(std::string& name) override;
    bool SelectContext(const std::string& name) override;
    int Convert() override;
    void EndProcessAfterConversion() override { endsProcess_ = true; }
    void TellKeptMpr(const std::string& drawing) override { connection_.TellKeptMpr(drawing); }
    bool SelectEntity(long handle) override { return connection_.SelectEntity(std::int32_t(handle)); }
    void SetRecentFileHook(std::function<void(const std::string& path)> hook) override
    {
        connection_.SetRecentFileList(std::move(hook));
    }

    CDocConnection& Connection() { return connection_; }

private:
    CDocConnection connection_;
    bool endAfterSuccess_ = false;
    // An unattended start ("Convert=1"): its conversion's closing message
    // counts what the start logged too.
    bool countStartUp_ = false;
    bool endsProcess_ = false;
};

} // namespace mox::app
