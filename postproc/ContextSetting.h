#pragma once
// CContextSetting: one of the seven settings of a context (where drawings,
// MPR files and their elements are, where the profile dialog starts, status
// dialog, start of the CAM program, eight-character folders): its text, its
// ask-on-reload and not-available marks, and how it is edited and drawn.

#include "platform/automation/Unknown.h"

#include <cstdint>
#include <string>

class QWidget;

namespace mox::ui {
class DeviceContext;
struct ListDrawItem;
struct Rect;
struct Point;
} // namespace mox::ui

namespace mox::postproc {

// What Reload hands to the settings it asks: the cancelled flag and the
// profile editor (may be null).
struct ReloadRequest {
    bool cancelled = false;
    com::IUnknown* edProfile = nullptr;
};

class CContextSetting {
public:
    enum Index { Dxf = 0, Mpr = 1, Mel = 2, Ini = 3, CSD = 4, CXL = 5, NM8 = 6, kCount = 7 };
    enum class Kind { Folder, Profile, Choice, None };
    static constexpr std::uint32_t kAskOnReload = 0x0001;
    static constexpr std::uint32_t kNotAvailable = 0x1000;

    CContextSetting() = default;
    virtual ~CContextSetting();

    // Fixes the index (0-6) and resets the setting.
    void SetIndex(int index);
    int GetIndex() const { return m_index; }

    // Default text, flags cleared; CXL is "1" when the MPR file type has an
    // open command, else "0" and not available.
    void Reset();

    const std::string& Value() const { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }
    std::uint32_t Flags() const { return m_flags; }
    bool IsAvailable() const { return (m_flags & kNotAvailable) == 0; }
    bool IsAsked() const { return (m_flags & kAskOnReload) != 0; }
    // The Dxf setting is never asked: the mark is refused there.
    void SetAsked(bool on);

    // Registry value name ("Dxf", ...), caption string id (0 for an invalid
    // index), kind and the caption text.
    const char* RegistryName() const { return RegistryName(m_index); }
    static const char* RegistryName(int index);
    int CaptionId() const;
    Kind GetKind() const;
    std::string Caption() const;

    // TRUE/YES/ON/1 give 1 and FALSE/NO/OFF/0 give 0 (any case); other texts
    // their leading whole number, 0 when there is none.
    long GetNumber() const;
    // CSD and NM8 only: TRUE, YES, ON or 1 in any case.
    bool IsOn() const;
    // The value line of the settings list ("Ja", "öffnen", a folder, ...).
    std::string DisplayValue() const;

    // Asks the user for a new value (folder browser, profile dialog or the
    // choice dialog); true when the value changed. A setting that is not
    // available is left alone. A request makes the question cancellable.
    bool Edit(QWidget* parent, ReloadRequest* request);

    // The owner-drawn list item: icon, caption, value line and the
    // ask-on-reload box at the right.
    void DrawItem(ui::DeviceContext& dc, const ui::ListDrawItem& item) const;
    // The setting's icon of bitmap 209 (kIconWidth x kIconHeight) with its
    // top-left corner at the point, through its mask onto what is there; the
    // second picture (the selected look) when `second`.
    void DrawIcon(ui::DeviceContext& dc, const ui::Point& at, bool second) const;
    static constexpr int kIconWidth = 28;
    static constexpr int kIconHeight = 21;
    // Whether the point lies on the item's ask-on-reload box.
    static bool HitTestAskBox(const ui::Rect& item, const ui::Point& point);

    // Whether the MPR file type has an open command (the CAM program can be started).
    static bool LaunchAvailable();

private:
    int m_index = -1;
    std::string m_value;
    std::uint32_t m_flags = kNotAvailable;
};

} // namespace mox::postproc
