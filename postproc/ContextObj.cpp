#include "postproc/ContextObj.h"

#include "platform/automation/OutParam.h"
#include "platform/registry/Registry.h"
#include "platform/system/ShellCommand.h"
#include "postproc/ContextProxy.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/MsgLogText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace mox::postproc {

// Clients call through ContextProxy: its members travel as this class's do.
static_assert(com::proxyMatches<IContext, CContextObj, ContextProxy>);

namespace {

constexpr const char* kExtensions[4] = {"mpr", "ply", "var", "ktr"};

// Cuts every component (between "/") into pieces of eight characters counted
// from its end: SCHRANKTUER_LINKS becomes S/CHRANKTU/ER_LINKS. False when a
// first piece would be "." or ".." (the name "..EVILNAME" would lead one
// folder up): the path would leave the folder it was built in. firstCut
// becomes the position in out where the first component that was cut begins
// (npos when none was): the folders from there on are the cut's own.
bool cutComponents(const std::string& path, std::string& out, std::size_t& firstCut)
{
    out.clear();
    firstCut = std::string::npos;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        std::string cut;
        std::size_t end = part.size();
        while (end > 8) {
            cut.insert(0, "/" + part.substr(end - 8, 8));
            end -= 8;
        }
        const std::string first = part.substr(0, end);
        if (!cut.empty() && (first == "." || first == ".."))
            return false;
        if (!cut.empty() && firstCut == std::string::npos)
            firstCut = out.size();
        out += first + cut;
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return true;
}

} // namespace

bool CContextObj::BuildPathname(std::string& path, const std::string& directory, bool nm8, unsigned flags, int* errorId,
                                std::string* foreign)
{
    auto fail = [errorId](int id) {
        com::setOut(errorId, id);
        return false;
    };
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    const std::string title = dot == std::string::npos ? name : name.substr(0, dot);
    if (title.empty())
        return fail(IDS_CTX_PATHNOTITLE);

    std::string dir;
    if ((flags & 0x8000) == 0) {
        // An empty setting means the root, as it meant the root of the drive.
        dir = directory.empty() ? "/" : directory;
        if (dir.back() != '/')
            dir += '/';
    }
    std::string result = dir + title;
    std::size_t firstCut = std::string::npos;
    if (nm8 && !cutComponents(dir + title, result, firstCut))
        return fail(IDS_CTX_PATHLEAVES);
    result += '.';
    result += kExtensions[flags & 3];
    if (result.size() > kMaxPath)
        return fail(IDS_CTX_PATHTOOLONG);
    if (nm8 && (flags & 0xC000) == 0x4000) {
        // Every folder of the result, from the root down; existing ones are
        // fine, except where the cut made the name: such a folder that is
        // there already must be the user's own, never one another user made
        // beforehand (they could swap the file written into it).
        for (std::size_t p = result.find('/', 1); p != std::string::npos; p = result.find('/', p + 1)) {
            const std::string folder = result.substr(0, p);
            if (::mkdir(folder.c_str(), 0777) == 0 || firstCut == std::string::npos || p <= firstCut)
                continue;
            struct stat st {};
            if (::lstat(folder.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())) {
                if (foreign)
                    *foreign = folder;
                return fail(IDS_CTX_PATHFOREIGN);
            }
        }
    }
    path = std::move(result);
    return true;
}

com::HRESULT CContextObj::buildFor(std::string* path, int settingIndex, unsigned flags)
{
    if (!path)
        return com::E_POINTER;
    int errorId = 0;
    std::string foreign;
    const bool nm8 = m_settings[CContextSetting::NM8].IsOn();
    if (BuildPathname(*path, m_settings[settingIndex].Value(), nm8, flags, &errorId, &foreign))
        return com::S_OK;
    // The drawing's own path must never come back as an output path.
    if (errorId == IDS_CTX_PATHTOOLONG)
        CMsgLogText::LogId(m_log, 3, IDS_CTX_PATHTOOLONG, {*path, long(kMaxPath)});
    else if (errorId == IDS_CTX_PATHLEAVES)
        CMsgLogText::LogId(m_log, 3, IDS_CTX_PATHLEAVES, {*path});
    else if (errorId == IDS_CTX_PATHFOREIGN)
        CMsgLogText::LogId(m_log, 3, IDS_CTX_PATHFOREIGN, {*path, foreign});
    else
        CMsgLogText::LogId(m_log, 3, IDS_CTX_PATHNOTITLE, {*path});
    path->clear();
    return com::E_FAIL;
}

com::HRESULT CContextObj::Setup(long* lpbOk, std::optional<std::string> bstrContextname, com::IDispatch* lpdispMsgLog)
{
    m_log = lpdispMsgLog;
    if (!bstrContextname) {
        m_settings.Reset();
        return com::S_OK;
    }
    return SetName(lpbOk, std::move(bstrContextname));
}

com::HRESULT CContextObj::Reset()
{
    m_settings.Reset();
    m_log = nullptr;
    return com::S_OK;
}

com::HRESULT CContextObj::GetMprPathname(std::string* lpbstrTemplateFile)
{
    const com::HRESULT hr = buildFor(lpbstrTemplateFile, CContextSetting::Mpr, kPathExtMpr | kPathCreateDirs);
    // A folder setting such as "." is taken from the working directory: the
    // path is made whole, so that the log names the file where it lies for a
    // user who started the program from a desktop menu.
    if (com::succeeded(hr) && !lpbstrTemplateFile->empty() && lpbstrTemplateFile->front() != '/') {
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(*lpbstrTemplateFile, ec);
        if (!ec)
            *lpbstrTemplateFile = whole.lexically_normal().string();
    }
    return hr;
}

com::HRESULT CContextObj::GetMelPathname(std::string* lpbstrTemplateFile, short nType)
{
    return buildFor(lpbstrTemplateFile, CContextSetting::Mel, static_cast<unsigned short>(nType));
}

com::HRESULT CContextObj::Reload(long* lpbComplete, com::IUnknown* lpunkEdProfile)
{
    long complete = 1;
    if (m_name.empty()) {
        m_settings.Reset();
    } else {
        ReloadRequest request;
        request.edProfile = lpunkEdProfile;
        m_settings.Load(m_name, m_log, &request);
        complete = request.cancelled ? 0 : 1;
    }
    com::setOut(lpbComplete, complete);
    return com::S_OK;
}

com::HRESULT CContextObj::GetName(std::string* bstrName)
{
    com::setOut(bstrName, m_name);
    return com::S_OK;
}

com::HRESULT CContextObj::GetDxfPathname(std::string* lpbstrPath)
{
    com::setOut(lpbstrPath, m_settings[CContextSetting::Dxf].Value());
    return com::S_OK;
}

com::HRESULT CContextObj::SetName(long* lpbOk, std::optional<std::string> bstrName)
{
    std::string name = bstrName ? *bstrName : CContextSettings::ReadDefaultName();
    long ok = 0;
    if (name.empty()) {
        Reset();
        m_name.clear();
    } else if (!CContextSettings::IsValidName(name)) {
        CMsgLogText::LogId(m_log, 3, IDS_CTX_BADNAME, {name});
        m_settings.Reset();
        m_name.clear();
    } else {
        if (!CContextSettings::Exists(name)) {
            const std::string defaultName = CContextSettings::ReadDefaultName();
            if (!defaultName.empty() && defaultName != name) {
                CMsgLogText::LogId(m_log, 2, IDS_CTX_USEDEFAULT, {name, defaultName});
                name = defaultName;
            } else {
                // Said with the name that was not found: "no context given"
                // would read as if the command line had named none.
                CMsgLogText::LogId(m_log, 3, IDS_CTX_NOTFOUND, {name});
                m_settings.Reset();
                m_name.clear();
                com::setOut(lpbOk, 0L);
                return com::S_OK;
            }
        }
        m_name = name;
        ok = m_settings.Load(name, m_log, nullptr) ? 1 : 0;
    }
    com::setOut(lpbOk, ok);
    return com::S_OK;
}

com::HRESULT CContextObj::GetStatusDialogActivation(long* lpbOn)
{
    com::setOut(lpbOn, m_settings[CContextSetting::CSD].IsOn() ? 1 : 0);
    return com::S_OK;
}

com::HRESULT CContextObj::LaunchApplication(std::optional<std::string> bstrTemplateFile, const std::string&,
                                            long* lpbOk)
{
    com::setOut(lpbOk, 0);
    const CContextSetting& cxl = m_settings[CContextSetting::CXL];
    const long how = cxl.GetNumber();
    if (how <= 0 || !cxl.IsAvailable() || !CContextSetting::LaunchAvailable())
        return com::S_OK;
    if (!bstrTemplateFile) {
        com::setOut(lpbOk, 1);
        return com::S_OK;
    }
    std::string mpr = *bstrTemplateFile;
    if (com::failed(GetMprPathname(&mpr)))
        return com::S_OK;
    const char* verb = how == 1 ? "open" : how == 2 ? "mprmerge" : nullptr;
    if (!verb)
        return com::S_OK;
    std::string command;
    const std::string key = std::string("mprFileType\\shell\\") + verb + "\\command";
    if (!mox::reg::regGetString(mox::reg::HKEY_CLASSES_ROOT, key, "", command) || command.empty()) {
        CMsgLogText::LogId(m_log, 2, IDS_CTX_LAUNCHFAILED, {"HKEY_CLASSES_ROOT\\" + key});
        return com::S_OK;
    }
    std::string error;
    if (!sys::startDetached(sys::verbArguments(command, mpr), &error)) {
        CMsgLogText::LogId(m_log, 2, IDS_CTX_LAUNCHFAILED, {error});
        return com::S_OK;
    }
    com::setOut(lpbOk, 1);
    return com::S_OK;
}

com::HRESULT CContextObj::ReadMox4Ini(const std::string&) { return com::S_OK; }

com::HRESULT CContextObj::GetLaunchApplication(std::string* lpbstrName)
{
    com::setOut(lpbstrName, m_settings[CContextSetting::CXL].GetNumber() != 0 ? "Carvex" : "");
    return com::S_OK;
}

} // namespace mox::postproc
