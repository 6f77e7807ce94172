#pragma once
// The speed mechanisms of the whole process in one table, each with a switch
// that one setting turns off at start, so that one build runs with any of
// them off: comparing a mechanism on and off is two runs of the same
// programs, and the tests run every path that is off as well as the one
// that is on.
//
// The setting is the environment variable MOX_MECHANISMS, read once when
// libMoxThreads.so is loaded (before any program's or module's own code
// runs): a comma-separated list of names from the table, each with "-" for
// off or "+" (or nothing) for on, applied in order over the defaults; "none"
// turns every mechanism off, "all" every one on. "none,+vertex-blocks" runs
// with the vertex blocks alone. A name the table does not hold is told on
// standard error (escaped) and passed over. Every mechanism leaves every result as it
// is: what a switch changes is time and memory only.
//
// The flags live in libMoxThreads.so, one copy for the process, so that the
// modules and the programs follow the same setting. Asking for a flag is one
// load from memory that never changes after the start.

#include "platform/threads/ThreadsApi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mox::sys {

enum class Mechanism : std::uint8_t {
    ProxyDirectCalls,
    TopLevelSelection,
    HeapLargePages,
    PoolExactValues,
    TemplateFillLayouts,
    DrillPositionKeys,
    VertexBlocks,
    ArcAngleCache,
    UnattendedQuickExit,
    CurveBatchPool,
    DrillGroupingThread,
    CtrSectionWorkers,
    StartFontsAndViewsAhead,
    NoImagePluginProbe,
    SurfaceWhenDrawn,
    LogWriteBehind,
    WalkLeftOutNote,
    RowWrittenMemo,
    PolylineOwnBox,
    Count
};

inline constexpr std::size_t kMechanismCount = std::size_t(Mechanism::Count);

// One line of the table: the name the setting uses, what the mechanism buys
// (and where it lives), whether it is on unless the setting turns it off.
struct MechanismInfo {
    Mechanism mechanism;
    const char* name;
    const char* buys;
    bool onByDefault;
};

// The table, in the order of Mechanism.
MOX_THREADS_API std::span<const MechanismInfo> Mechanisms() noexcept;

// The environment variable that holds the setting.
inline constexpr const char* kMechanismsVariable = "MOX_MECHANISMS";

// Applies a setting to `on` (one flag per mechanism, in the order of
// Mechanism, holding the defaults or what came before). The names the table
// does not hold are returned as they are told, comma-separated, every byte
// but printable ASCII shown escaped ("\x1b"); empty when every name was known.
MOX_THREADS_API std::string ApplyMechanismSetting(std::string_view setting, std::span<bool, kMechanismCount> on);

namespace detail {
// The process's flags, set from the defaults and the setting when the
// library is loaded, then never changed.
extern MOX_THREADS_API std::array<bool, kMechanismCount> mechanismsOn;
} // namespace detail

// Whether the mechanism is on in this process.
inline bool MechanismOn(Mechanism m) noexcept { return detail::mechanismsOn[std::size_t(m)]; }

} // namespace mox::sys
