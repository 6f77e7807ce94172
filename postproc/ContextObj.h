#pragma once
// CContextObj: the automation class Context ("MoxIF60.Context", IContext).
// It selects a named context, reloads it with its questions, builds the
// output paths of a conversion from a drawing's path and starts the CAM
// program on the written MPR file. It never writes the settings back.

#include "platform/automation/Object.h"
#include "postproc/ContextSettings.h"
#include "postproc/IContext.h"

#include <optional>
#include <string>

namespace mox::postproc {

class CContextObj : public com::Object<CContextObj, com::Dispatch<CContextObj, IContext>> {
public:
    com::HRESULT Setup(long* lpbOk, std::optional<std::string> bstrContextname, com::IDispatch* lpdispMsgLog);
    com::HRESULT Reset();
    com::HRESULT GetMprPathname(std::string* lpbstrTemplateFile);
    com::HRESULT GetMelPathname(std::string* lpbstrTemplateFile, short nType);
    com::HRESULT Reload(long* lpbComplete, com::IUnknown* lpunkEdProfile);
    com::HRESULT GetName(std::string* bstrName);
    com::HRESULT GetDxfPathname(std::string* lpbstrPath);
    com::HRESULT SetName(long* lpbOk, std::optional<std::string> bstrName);
    com::HRESULT GetStatusDialogActivation(long* lpbOn);
    com::HRESULT LaunchApplication(std::optional<std::string> bstrTemplateFile, const std::string& bstrArgs,
                                   long* lpbOk);
    com::HRESULT ReadMox4Ini(const std::string& bstrMox4);
    com::HRESULT GetLaunchApplication(std::string* lpbstrName);

    // The longest path that is built (the platform's limit without terminator).
    static constexpr std::size_t kMaxPath = 259;

    // Builds an output path from a drawing path: the title of `path` in the
    // folder `directory` (none with flag 0x8000), extension by flags & 3 (mpr,
    // ply, var, ktr). With `nm8` every path component is cut into folders of
    // at most eight characters, counted from its end; then flag 0x4000 (without
    // 0x8000) creates the folders. A path that would grow beyond kMaxPath, or
    // a drawing path without a file name, fails with the message id in
    // *errorId and leaves `path` unchanged; so does a folder of the cut that
    // exists already and is no folder of the user (named in *foreign).
    static bool BuildPathname(std::string& path, const std::string& directory, bool nm8, unsigned flags,
                              int* errorId = nullptr, std::string* foreign = nullptr);

    const CContextSettings& Settings() const { return m_settings; }

private:
    com::HRESULT buildFor(std::string* path, int settingIndex, unsigned flags);

    com::IDispatch* m_log = nullptr; // kept without a reference: the caller keeps it alive
    std::string m_name;
    CContextSettings m_settings;
};

} // namespace mox::postproc
