#pragma once
// Helpers of the DXF tests: loading fixtures and inline drawings, and finding
// entities by kind and base point.

#include "cad/AttributeValue.h"
#include "cad/Block.h"
#include "cad/DxfReader.h"
#include "cad/Selector.h"
#include "cad/testing/PlainDrawing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace dxftest {

inline std::string Fixture(const std::string& name) { return std::string(MOX_TEST_DATA_DIR) + "/dxf/" + name; }

// A file of its own per call, removed with the object (ctest runs tests in parallel).
class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        static std::atomic<int> counter{0};
        path_ = ::testing::TempDir() + "mox_dxf_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".dxf";
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// DXF text from code and value lines given in turn.
inline std::string Dxf(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines) {
        s += l;
        s += '\n';
    }
    return s;
}

struct LoadResult {
    int code;
    int line;
};

inline LoadResult Load(CDrawing& drawing, const std::string& path)
{
    CDxfReader reader;
    reader.SetPath(path.c_str());
    const int code = reader.Read(drawing);
    return {code, reader.ErrorLine()};
}

inline LoadResult LoadText(CDrawing& drawing, const std::string& content)
{
    TempFile f(content);
    return Load(drawing, f.Path());
}

template <class T = CPlainEntity>
std::vector<T*> Entities(const CNodeList& list, int kind = -1)
{
    std::vector<T*> out;
    for (CListNode* n = list.getHead(); n; n = n->getNext()) {
        auto* e = static_cast<CPlainEntity*>(n);
        if (kind < 0 || e->Kind() == kind)
            out.push_back(static_cast<T*>(e));
    }
    return out;
}

inline double Real(const CEntityAttributes& e, int code)
{
    CAttributeValue v;
    return e.GetValue(code, v) && v.GetType() == CAttributeValue::kDouble ? v.Double() : -12345.0;
}

inline std::string TextOf(const CEntityAttributes& e, int code)
{
    CAttributeValue v;
    return e.GetValue(code, v) && v.IsText() ? v.String() : "<none>";
}

} // namespace dxftest
