/*
 * Holds the table of switchable mechanisms and the flags that say which are on. The flags start
 * from the table's defaults; when the library is loaded, ReadAtLoad applies the environment
 * variable's setting to them through ApplyMechanismSetting and reports unknown names on stderr.
 * That function works on whatever flags it is handed, so a setting can also be applied to a
 * separate set.
 */
#include "platform/threads/Mechanisms.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace mox::sys {

namespace {

using enum Mechanism;

// What each mechanism buys is measured in docs/performance.md.
constexpr std::array<MechanismInfo, kMechanismCount> kTable{{
    {ProxyDirectCalls, "proxy-direct-calls",
     "typed proxies call objects of this process through their tables' entry points instead of Invoke", true},
    {TopLevelSelection, "toplevel-selection",
     "a walk over a top-level selection goes through the drawing's noted changes", true},
    {HeapLargePages, "heap-large-pages",
     "the heap grows 16 MiB at a time, advised for huge pages while the reader and the passes fill it", true},
    {PoolExactValues, "pool-exact-values",
     "the parameter pool answers a value it holds exactly from a hash map before its ordered search", true},
    {TemplateFillLayouts, "template-fill-layouts",
     "a macro template fills a fresh parameter block by the layout its first block worked out", true},
    {DrillPositionKeys, "drill-position-keys", "vertical holes keep the positions they sort by beside them", true},
    {VertexBlocks, "vertex-blocks", "vertices are cut from per-thread blocks of one huge page each", true},
    {ArcAngleCache, "arc-angle-cache", "an arc's box reuses the extreme angles worked out for the last arc's placement",
     true},
    {UnattendedQuickExit, "unattended-quick-exit",
     "an unattended run without a display ends without freeing the drawing, macros and experts", true},
    {CurveBatchPool, "curve-batch-pool", "a batch of curves is sampled on the worker pool", true},
    {DrillGroupingThread, "drill-grouping-thread",
     "many vertical holes are grouped on a pool thread while the head and contours are written", true},
    {CtrSectionWorkers, "ctr-section-workers", "the contour section is formatted and written by worker threads", true},
    {StartFontsAndViewsAhead, "start-fonts-and-views-ahead",
     "the start sets up the fonts and loads the log's and views' modules on a pool thread", true},
    {NoImagePluginProbe, "no-image-plugin-probe",
     "bitmap resources and a bar's extension icon load no image format plug-in", true},
    {SurfaceWhenDrawn, "surface-when-drawn", "a window makes its drawing surface only when something is drawn", true},
    {LogWriteBehind, "log-write-behind",
     "the log file's lines are gathered and written by a thread of their own shortly after, not one write each", true},
    {WalkLeftOutNote, "walk-left-out-note",
     "a selection walk reads whether an entity is left out from a note beside the fields it reads anyway", true},
    {RowWrittenMemo, "row-written-memo",
     "the grouping of holes into rows works out a head's written step and place once per row", true},
    {PolylineOwnBox, "polyline-own-box", "a polyline keeps the box where it stands as drawn, worked out once", true},
}};

// Flags are indexed by the value of Mechanism, while Defaults fills them by row number. The two
// agree only if row i describes mechanism i.
constexpr bool InTableOrder()
{
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (std::size_t(kTable[i].mechanism) != i)
            return false;
    return true;
}
// Stops the build when a row is added or moved without the enum following, which would otherwise
// give a mechanism another one's default.
static_assert(InTableOrder(), "the table lists the mechanisms in the order of Mechanism");

// Being constexpr, it lets the flags be computed at compile time.
constexpr std::array<bool, kMechanismCount> Defaults()
{
    std::array<bool, kMechanismCount> on{};
    for (std::size_t i = 0; i < kTable.size(); ++i)
        on[i] = kTable[i].onByDefault;
    return on;
}

// A name the table does not hold, as it is told: the table's names are
// printable ASCII, so every other byte (a line break would write a line that
// reads like another program's, an escape sequence would drive the terminal)
// is shown escaped.
void AppendShown(std::string& out, std::string_view name)
{
    for (const char c : name) {
        // Plain char may be signed; without the cast a byte from 0x80 up could be negative, and
        // the shift below would index outside kHex. A line feed, 0x0A, is shown as \x0a.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
}

// Returns a view into the same characters, so the result lives no longer than the text it was
// given.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Reads the setting into the flags when the library is loaded.
struct ReadAtLoad {
    ReadAtLoad()
    {
        const char* setting = std::getenv(kMechanismsVariable);
        // Without the variable the defaults stand.
        if (!setting)
            return;
        // Works directly on the process's flags. Unknown names do not undo the rest: the known
        // items of the same setting have taken effect by the time the message is written.
        const std::string unknown = ApplyMechanismSetting(setting, detail::mechanismsOn);
        if (!unknown.empty())
            std::fprintf(stderr, "%s: no such mechanism: %s\n", kMechanismsVariable, unknown.c_str());
    }
};

} // namespace

namespace detail {
// Constant-initialised with the defaults: right even for code that would ask
// before the setting is read.
std::array<bool, kMechanismCount> mechanismsOn = Defaults();
} // namespace detail

namespace {
// Exists for its constructor's effect alone, which runs while the library's static objects are set
// up. By then mechanismsOn holds its defaults, so the setting is laid over them and not
// overwritten.
const ReadAtLoad readAtLoad;
} // namespace

// The span refers to the static table and stays valid as long as the library is loaded.
std::span<const MechanismInfo> Mechanisms() noexcept { return kTable; }

// Items apply from left to right and later ones win: "none,vertex-blocks" leaves a single
// mechanism on, while "-vertex-blocks,all" ends with all of them on. Flags that no item touches
// keep the value they came with. The result lists the unknown names, separated by commas, and is
// empty when every item was understood.
std::string ApplyMechanismSetting(std::string_view setting, std::span<bool, kMechanismCount> on)
{
    std::string unknown;
    while (!setting.empty()) {
        const std::size_t comma = setting.find(',');
        std::string_view item = Trimmed(setting.substr(0, comma));
        // The last item has no comma. Without this test npos + 1 would wrap to 0, substr would
        // return the same text again, and the loop would never end.
        setting = comma == std::string_view::npos ? std::string_view() : setting.substr(comma + 1);
        // Lets doubled or trailing commas pass, and guarantees a first character for the sign test
        // below.
        if (item.empty())
            continue;
        // Compared before a sign is taken off, so these two words work only bare: "-all" is looked
        // up as a mechanism's name and not found.
        if (item == "none" || item == "all") {
            for (bool& flag : on)
                flag = item == "all";
            continue;
        }
        std::string_view name = item;
        // Only a minus turns a mechanism off; a plus means the same as no sign.
        const bool value = name.front() != '-';
        if (name.front() == '-' || name.front() == '+')
            name.remove_prefix(1);
        bool known = false;
        for (const MechanismInfo& m : kTable)
            if (name == m.name) {
                // Indexed by the enum value, the same order in which the defaults were filled in.
                on[std::size_t(m.mechanism)] = value;
                known = true;
            }
        if (!known) {
            if (!unknown.empty())
                unknown += ',';
            // A lone "-" or "+" has no name left after its sign, so the item itself is shown;
            // otherwise the message would name nothing.
            AppendShown(unknown, name.empty() ? item : name);
        }
    }
    return unknown;
}

} // namespace mox::sys
