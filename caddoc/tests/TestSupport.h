#pragma once
// Helpers shared by the drawing module's tests.

#include "caddoc/core/EntityValue.h"
#include "caddoc/core/LogSink.h"
#include "caddoc/core/VertexContour.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Records what would go to the message log.
struct RecordingLog : CLogSink {
    struct Entry {
        int level;
        int id;
        std::string argument;
    };
    void LogText(int level, int id, const char* argument) override
    {
        entries.push_back({level, id, argument ? argument : ""});
    }
    bool Has(int level, int id) const
    {
        for (const Entry& e : entries) {
            if (e.level == level && e.id == id)
                return true;
        }
        return false;
    }
    std::vector<Entry> entries;
};

inline std::vector<double> Doubles(const Variant& v)
{
    const std::vector<double>* d = v.doubles();
    return d ? *d : std::vector<double>{};
}

// Asks the contour for id with an optional integer selector; the doubles of
// the answer (empty when nothing was delivered).
inline std::vector<double> Ask(CVertexContour& c, short id, const CCoordSystem* system = nullptr)
{
    Variant v;
    if (!c.GetValue(&v, id, system))
        return {};
    return Doubles(v);
}

inline std::vector<double> AskAt(CVertexContour& c, short id, std::int32_t selector,
                                 const CCoordSystem* system = nullptr)
{
    Variant v(selector);
    if (!c.GetValue(&v, id, system))
        return {};
    return Doubles(v);
}

// A segment answer as (start x, start y, bulge, end x, end y).
struct Seg {
    double sx, sy, bulge, ex, ey;
};
inline Seg ToSeg(const std::vector<double>& v)
{
    EXPECT_EQ(v.size(), 10u);
    if (v.size() != 10)
        return {};
    return {v[3], v[4], v[6], v[7], v[8]};
}
