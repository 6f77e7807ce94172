/*
 * Keeps one context setting as text and reads numbers, switches and display lines from that text
 * when asked. The index picks the row of a fixed table that gives name, caption, default and kind,
 * and the kind decides which dialog Edit opens. SetIndex comes first, since it also resets the
 * text and the marks. Edit reports a change through its result and a cancelled question through
 * the request, so that a reload can tell the two apart.
 */
#include "postproc/ContextSetting.h"

#include "platform/automation/Dispatch.h"
#include "platform/registry/RegistryKey.h"
#include "postproc/ContextQuestions.h"
#include "postproc/EdProfileProxy.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mox::postproc {
namespace {

struct SettingInfo {
    const char* name;
    int captionId;
    const char* defaultValue;
    CContextSetting::Kind kind;
};

// The rows stand in the order of CContextSetting::Index, which is used directly as the subscript:
// NM8 = 6 is the seventh row. A new setting needs its row at the same place.
constexpr SettingInfo kSettings[CContextSetting::kCount] = {
    {"Dxf", IDS_CTX_DXF, ".", CContextSetting::Kind::Folder}, {"Mpr", IDS_CTX_MPR, ".", CContextSetting::Kind::Folder},
    {"Mel", IDS_CTX_MEL, ".", CContextSetting::Kind::Folder}, {"Ini", IDS_CTX_INI, ".", CContextSetting::Kind::Profile},
    {"CSD", IDS_CTX_CSD, "0", CContextSetting::Kind::Choice}, {"CXL", IDS_CTX_CXL, "1", CContextSetting::Kind::Choice},
    {"NM8", IDS_CTX_NM8, "0", CContextSetting::Kind::Choice},
};

bool valid(int index) { return index >= 0 && index < CContextSetting::kCount; }

using com::equalsNoCase;

bool isOneOf(std::string_view text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (equalsNoCase(text, w))
            return true;
    return false;
}

std::string text(int id) { return ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(id)).value_or(""); }

} // namespace

CContextSetting::~CContextSetting() = default;

void CContextSetting::SetIndex(int index)
{
    m_index = index;
    Reset();
}

// Only the open command is looked up. LaunchApplication reads the command of the verb it uses
// itself and logs when that is missing.
bool CContextSetting::LaunchAvailable()
{
    return CRegistryKey("mprFileType\\shell\\open\\command", mox::reg::HKEY_CLASSES_ROOT).Exists();
}

void CContextSetting::Reset()
{
    // Clears the ask-on-reload mark as well as kNotAvailable, with which a new object starts.
    m_flags = 0;
    if (!valid(m_index)) {
        m_value = "???";
        return;
    }
    m_value = kSettings[m_index].defaultValue;
    // The registry is asked again at each reset, so a CXL setting becomes available once the file
    // type has been registered.
    if (m_index == CXL && !LaunchAvailable()) {
        m_value = "0";
        m_flags |= kNotAvailable;
    }
}

void CContextSetting::SetAsked(bool on)
{
    if (m_index == Dxf)
        return;
    m_flags = on ? (m_flags | kAskOnReload) : (m_flags & ~kAskOnReload);
}

const char* CContextSetting::RegistryName(int index) { return valid(index) ? kSettings[index].name : ""; }

int CContextSetting::CaptionId() const { return valid(m_index) ? kSettings[m_index].captionId : 0; }

CContextSetting::Kind CContextSetting::GetKind() const { return valid(m_index) ? kSettings[m_index].kind : Kind::None; }

std::string CContextSetting::Caption() const { return CaptionId() ? text(CaptionId()) : std::string(); }

long CContextSetting::GetNumber() const
{
    if (isOneOf(m_value, {"TRUE", "YES", "ON", "1"}))
        return 1;
    if (isOneOf(m_value, {"FALSE", "NO", "OFF", "0"}))
        return 0;
    // Other texts are read as blanks, one sign, then digits up to the first other character: "
    // -12abc" gives -12, and a lone "-" gives 0.
    std::size_t i = 0;
    while (i < m_value.size() && (m_value[i] == ' ' || m_value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < m_value.size() && (m_value[i] == '-' || m_value[i] == '+'))
        negative = m_value[i++] == '-';
    // Once n is above 100000000, the next digit sets it to 1000000000, where it stays: 1234567890
    // gives 1000000000. The largest n possible, 1000000009, still fits a 32-bit long.
    long n = 0;
    // Saturates instead of overflowing on a huge number.
    for (; i < m_value.size() && std::isdigit(static_cast<unsigned char>(m_value[i])); ++i)
        n = n > 100000000L ? 1000000000L : n * 10 + (m_value[i] - '0');
    return negative ? -n : n;
}

bool CContextSetting::IsOn() const
{
    // CXL is never on, even with "1", because it has three states; its callers use GetNumber.
    return (m_index == CSD || m_index == NM8) && isOneOf(m_value, {"TRUE", "YES", "ON", "1"});
}

std::string CContextSetting::DisplayValue() const
{
    switch (m_index) {
    case CXL: {
        const long n = GetNumber();
        // A number other than 1 and 2, such as 3, is shown as no.
        return text(n == 1 ? IDS_CHOICE_OPEN : n == 2 ? IDS_CHOICE_ADD : IDS_CHOICE_NO);
    }
    case CSD:
    case NM8:
        return text(IsOn() ? IDS_CHOICE_YES : IDS_CHOICE_NO);
    default:
        return m_value;
    }
}

bool CContextSetting::Edit(QWidget* parent, ReloadRequest* request)
{
    // Left without setting cancelled, so an unavailable setting does not count as a cancelled
    // reload.
    if (!IsAvailable())
        return false;
    IContextQuestions& ask = IContextQuestions::Current();
    auto cancel = [request] {
        if (request)
            request->cancelled = true;
        return false;
    };
    switch (GetKind()) {
    case Kind::Folder: {
        std::string start = m_value;
        if (start.empty() || start == ".") {
            // The error code keeps current_path from throwing when the working directory is gone;
            // start is then empty.
            std::error_code ec;
            start = std::filesystem::current_path(ec).string();
        }
        const std::optional<std::string> folder = ask.BrowseFolder(parent, Caption(), start);
        if (!folder)
            return cancel();
        // Linux folders differ by case, so only an identical text is no change.
        if (*folder == m_value)
            return false;
        m_value = *folder;
        return true;
    }
    case Kind::Profile: {
        if (request && request->edProfile) {
            com::ComPtr<com::IDispatch> editor;
            // An object without IDispatch leaves editor empty and ok at 0, which counts as
            // cancelled below.
            request->edProfile->QueryInterface(com::IDispatch::iid, reinterpret_cast<void**>(editor.put()));
            long ok = 0;
            if (editor) {
                // An empty setting starts the dialog without a path (a null text).
                const std::optional<std::string> initial =
                    m_value.empty() ? std::nullopt : std::optional<std::string>(m_value);
                EdProfileProxy(editor).LoadProfileDialog(initial, &ok);
            }
            if (ok == 0) {
                m_value.clear();
                return cancel();
            }
            if (m_value.empty()) {
                std::string file;
                EdProfileProxy(editor).GetFile(&file);
                m_value = file;
            }
            return true;
        }
        const std::optional<std::string> file = ask.OpenProfile(parent, m_value);
        if (!file)
            return false;
        m_value = *file;
        return true;
    }
    case Kind::Choice: {
        const long n = GetNumber();
        // Numbers the dialog has no choice for count as 0: a CSD text "2" starts at 0, and
        // choosing 0 then leaves the text as it is.
        const int start = (n == 1 || (n == 2 && m_index == CXL)) ? int(n) : 0;
        const std::optional<int> choice = ask.AskChoice(parent, *this, request != nullptr);
        if (!choice)
            return cancel();
        if (*choice == start)
            return false;
        // Choice 0 is stored as an empty text, which GetNumber reads as 0 and IsOn as off.
        m_value = *choice == 0 ? std::string() : std::to_string(*choice);
        return true;
    }
    case Kind::None:
        break;
    }
    return false;
}

} // namespace mox::postproc
