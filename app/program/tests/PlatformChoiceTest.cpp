// The toolkit's platform a start names, from the environment and what it can
// reach; the reachability is given by the table, not asked of the machine.
#include "app/program/PlatformChoice.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using mox::app::choosePlatform;
using mox::app::PlatformChoice;
using mox::app::PlatformFault;
using mox::app::PlatformSetting;

// One start and what it must yield. In the five optional fields nullopt stands for a variable that
// is not set, which is distinct from one set to an empty string. The fields are filled by position
// and five neighbours share one type, so two swapped values in a row still compile and quietly
// test another case.
struct Row {
    const char* what;
    std::optional<std::string> qpa, display, wayland, session, desktop;
    bool unattended;
    std::string platform; // chosen; "" when the start cannot go on
    // Expected even when a platform was chosen: it tells why an earlier choice fell through.
    // "wayland;xcb" with the dead wayland-9 and the live :0 gives xcb together with noCompositor.
    PlatformFault fault;
};

TEST(PlatformChoice, NamesAPlatformThatCanStartOrNone)
{
    const std::optional<std::string> unset;
    // Only display :0 and the socket of wayland-0 answer in the probes below, so :9 and wayland-9
    // are the dead ones throughout.
    const Row rows[] = {
        {"no setting, a display that answers", unset, ":0", unset, unset, unset, false, "xcb", PlatformFault::none},
        {"no setting, no display, window", unset, unset, unset, unset, unset, false, "offscreen",
         PlatformFault::noDisplay},
        {"no setting, an empty display, unattended", unset, "", unset, unset, unset, true, "offscreen",
         PlatformFault::noDisplay},
        {"no setting, a display that does not answer, window", unset, ":9", unset, unset, unset, false, "",
         PlatformFault::displayUnreachable},
        {"no setting, a display that does not answer, unattended", unset, ":9", unset, unset, unset, true, "offscreen",
         PlatformFault::displayUnreachable},
        {"a Wayland name beside a dead display", unset, ":9", "wayland-9", unset, unset, true, "offscreen",
         PlatformFault::displayUnreachable},
        {"xcb named, a display that does not answer, window", "xcb", ":9", unset, unset, unset, false, "",
         PlatformFault::displayUnreachable},
        {"xcb named, an empty display, window", "xcb", "", unset, unset, unset, false, "", PlatformFault::noDisplay},
        {"xcb named, an empty display, unattended", "xcb", "", unset, unset, unset, true, "offscreen",
         PlatformFault::noDisplay},
        {"a list: Wayland without a compositor, then a live display", "wayland;xcb", ":0", "wayland-9", unset, unset,
         false, "xcb", PlatformFault::noCompositor},
        {"a list: Wayland with its compositor", "wayland;xcb", ":0", "wayland-0", unset, unset, false, "wayland",
         PlatformFault::none},
        {"Wayland without a compositor, unattended", "wayland", unset, "wayland-9", unset, unset, true, "offscreen",
         PlatformFault::noCompositor},
        {"a platform module that is not installed, window", "nosuch", ":0", unset, unset, unset, false, "",
         PlatformFault::noModule},
        {"offscreen named keeps its options", "offscreen:fontengine=freetype", unset, unset, unset, unset, false,
         "offscreen:fontengine=freetype", PlatformFault::none},
        {"an empty list entry is passed over", ";xcb", ":0", unset, unset, unset, false, "xcb", PlatformFault::none},
        {"a Wayland session tries Wayland first", unset, ":0", "wayland-0", "wayland", "KDE", false, "wayland",
         PlatformFault::none},
        {"GNOME's Wayland session keeps the X display", unset, ":0", "wayland-0", "wayland", "ubuntu:GNOME", false,
         "xcb", PlatformFault::none},
    };
    // "nosuch" is absent here, so its row ends in noModule although display :0 would answer.
    const std::set<std::string> installed{"xcb", "wayland", "offscreen", "minimal"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Filled by position. The runtime folder is the same for every row, and a relative Wayland
        // name is looked up in it: wayland-0 must reach the probe as /run/user/1000/wayland-0, or
        // the exact comparison below fails. The trial start that the next test passes as a tenth
        // value is left out.
        PlatformSetting setting{row.qpa,
                                row.display,
                                row.wayland,
                                "/run/user/1000",
                                row.session,
                                row.desktop,
                                [](const std::string& d) { return d == ":0"; },
                                [](const std::string& s) { return s == "/run/user/1000/wayland-0"; },
                                [&](const std::string& m) { return installed.count(m) > 0; }};
        const PlatformChoice choice = choosePlatform(setting, row.unattended);
        EXPECT_EQ(choice.platform, row.platform);
        EXPECT_EQ(choice.fault, row.fault);
    }
}

// A platform of another kind is tried with its options: one that aborts here
// counts as none, so an unattended run takes the next named that starts,
// else offscreen; a start with a window learns why.
TEST(PlatformChoice, APlatformThatAbortsHereCountsAsNone)
{
    // Hides the outer Row inside this test. Only the platform list and the kind of start vary,
    // since the display is always :0.
    struct Row {
        const char* qpa;
        bool unattended;
        std::string platform;
        PlatformFault fault;
    } rows[] = {
        {"eglfs", true, "offscreen", PlatformFault::cannotStart},
        {"eglfs", false, "", PlatformFault::cannotStart},
        {"eglfs;offscreen", false, "offscreen", PlatformFault::cannotStart},
        {"linuxfb:fb=/dev/fb1;xcb", false, "xcb", PlatformFault::cannotStart},
        {"minimalegl;vnc", true, "vnc", PlatformFault::cannotStart},
        {"vnc:size=800x600", false, "vnc:size=800x600", PlatformFault::none},
        {"minimal", false, "minimal", PlatformFault::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.qpa);
        // Fresh for each row, so that the checks after the call see this row's trials only.
        std::vector<std::string> tried;
        // Display :0 answers and every module counts as installed, which leaves the trial start as
        // the only cause of cannotStart for the platforms tried here.
        PlatformSetting setting{row.qpa,
                                ":0",
                                std::nullopt,
                                std::nullopt,
                                std::nullopt,
                                std::nullopt,
                                [](const std::string& d) { return d == ":0"; },
                                [](const std::string&) { return false; },
                                [](const std::string&) { return true; },
                                [&](const std::string& entry) {
                                    tried.push_back(entry);
                                    // A prefix test, so "vnc" and "vnc:size=800x600" both start,
                                    // while eglfs, linuxfb and minimalegl count as aborting.
                                    return entry.rfind("vnc", 0) == 0;
                                }};
        const PlatformChoice choice = choosePlatform(setting, row.unattended);
        EXPECT_EQ(choice.platform, row.platform);
        EXPECT_EQ(choice.fault, row.fault);
        // Only platforms of another kind are tried, each with its options.
        for (const std::string& entry : tried)
            EXPECT_TRUE(entry.rfind("xcb", 0) != 0 && entry.rfind("offscreen", 0) != 0 && entry != "minimal") << entry;
        // The first entry is tried once, options included, and fails; xcb is then taken because :0
        // answers, without a trial of its own. The list is made a std::string because == on two
        // char pointers would compare addresses.
        if (std::string(row.qpa) == "linuxfb:fb=/dev/fb1;xcb")
            EXPECT_EQ(tried, std::vector<std::string>{"linuxfb:fb=/dev/fb1"});
    }
}

// Neither entry of the list can be reached, and the details must describe the first one, not the
// last one looked at.
TEST(PlatformChoice, TellsWhatTheFirstPlatformCouldNotReach)
{
    PlatformSetting setting{"wayland;xcb",
                            ":5",
                            "/tmp/w",
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            [](const std::string&) { return false; },
                            [](const std::string&) { return false; },
                            [](const std::string&) { return true; }};
    const PlatformChoice choice = choosePlatform(setting, false);
    // The start has a window, so there is no fallback to offscreen.
    EXPECT_EQ(choice.platform, "");
    EXPECT_TRUE(choice.named);
    // xcb fails as well, as :5 does not answer, but it must not replace the first entry here.
    EXPECT_EQ(choice.faulty, "wayland");
    EXPECT_EQ(choice.unreached, "/tmp/w"); // an absolute WAYLAND_DISPLAY is the socket itself
}

} // namespace
