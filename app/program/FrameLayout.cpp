/*
 * Keeps the main window's layout in the registry as short comma-separated texts. Reading and
 * writing build their key path in the same function, so a start finds only what a start of the
 * same convert mode stored. Missing or unreadable entries are no error on reading: the caller gets
 * defaults or an empty rectangle. Store is the entry for closing and decides whether anything is
 * written at all.
 */
#include "app/program/FrameLayout.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"

#include <cstdio>

namespace mox::app {
namespace {

constexpr const char* kSettings = "Software\\Dorvan\\Mox\\Settings";

// Fields count from 1, in the order WritePanes stores them: an entry "800" replaces the width and
// leaves the height.
void readSize(const CRegistryValue& value, LayoutSize& size)
{
    // A missing number leaves its default.
    std::int32_t n = 0;
    if (value.GetNumber(1, n))
        size.width = n;
    if (value.GetNumber(2, n))
        size.height = n;
}

} // namespace

// The digit extends the last key name, so the modes use sibling keys: mode 1 with kView gives
// "Software\Dorvan\Mox\Settings1\FVIEW". Any other mode adds no digit.
std::string CFrameLayout::GetLayoutKeyPath(const char* subKey) const
{
    std::string path = kSettings;
    if (convertMode_ == 0)
        path += "0";
    else if (convertMode_ == 1)
        path += "1";
    return path + subKey;
}

std::optional<std::string> CFrameLayout::read(const char* subKey) const
{
    const std::string path = GetLayoutKeyPath(subKey); // the key keeps a pointer to its path
    CRegistryKey key(path.c_str(), reg::HKEY_CURRENT_USER);
    CRegistryValue value;
    if (!key.ReadOrWriteDefault(value) || !value.GetString())
        return std::nullopt;
    return std::string(value.GetString());
}

// Uses the same registry call as read(): there an empty value is filled, here a value that already
// holds a string is stored.
bool CFrameLayout::write(const char* subKey, const std::string& text) const
{
    const std::string path = GetLayoutKeyPath(subKey);
    CRegistryKey key(path.c_str(), reg::HKEY_CURRENT_USER);
    CRegistryValue value;
    return value.SetString(text.c_str()) && key.ReadOrWriteDefault(value);
}

CFrameLayout::Window CFrameLayout::ReadWindow() const
{
    Window window;
    const auto text = read(kMain);
    if (!text)
        return window;
    CRegistryValue value;
    value.SetString(text->c_str());
    // Tested before the numbers, because WriteWindow stores the rectangle in front of the word and
    // it would otherwise be taken as a normal position.
    if (value.Find("Maximized", false) >= 0) {
        window.maximized = true;
        return window;
    }
    std::int32_t n[4];
    for (int i = 0; i < 4; ++i)
        if (!value.GetNumber(i + 1, n[i]))
            return window;
    window.rect = LayoutRect{n[0], n[1], n[2], n[3]};
    return window;
}

PaneSizes CFrameLayout::ReadPanes(int w, int h) const
{
    PaneSizes panes;
    // The work pane takes the remainder, so rounding loses no pixel: a height of 100 gives 66 and
    // 34.
    panes.view = {w, 2 * h / 3};
    panes.work = {w, h - 2 * h / 3};
    panes.info = {0, h};
    const std::pair<const char*, LayoutSize*> entries[] = {
        {kView, &panes.view}, {kWork, &panes.work}, {kInfo, &panes.info}};
    for (auto [subKey, size] : entries) {
        if (const auto text = read(subKey)) {
            CRegistryValue value;
            value.SetString(text->c_str());
            readSize(value, *size);
        }
    }
    return panes;
}

bool CFrameLayout::WriteWindow(const LayoutRect& r, bool maximized) const
{
    // Four numbers of up to 11 characters, three commas, the suffix and the terminator need 58
    // bytes at most.
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d%s", r.x, r.y, r.width, r.height, maximized ? ",Maximized" : "");
    return write(kMain, text);
}

bool CFrameLayout::WritePanes(const PaneSizes& panes) const
{
    bool ok = true;
    const std::pair<const char*, const LayoutSize*> entries[] = {
        {kView, &panes.view}, {kWork, &panes.work}, {kInfo, &panes.info}};
    for (auto [subKey, size] : entries) {
        char text[48];
        std::snprintf(text, sizeof text, "%d,%d", size->width, size->height);
        // The write stands before ok, so one failed entry does not keep the others from being
        // written.
        ok = write(subKey, text) && ok;
    }
    return ok;
}

bool CFrameLayout::Store(int lastSizeType, const LayoutRect& rect, bool maximized, const PaneSizes& panes) const
{
    // A minimised window has no layout worth keeping: the last one stays.
    if (lastSizeType == 1)
        return false;
    // Held in a variable so that the panes are written even when the window entry fails.
    const bool window = WriteWindow(rect, maximized);
    return WritePanes(panes) && window;
}

} // namespace mox::app
