/*
 * Finds an entity again in its file and words its place for a message. FindEntityPlace reads type
 * and handle with the DXF reader, then LineAt counts lines in a separate pass over the raw bytes.
 */
#include "caddoc/document/EntityPlace.h"

#include "cad/DxfReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace mox::caddoc {

namespace {

// The number of the line that begins at position: the line ends before it, plus one.
int LineAt(const std::string& path, long position)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    long line = 1, left = position;
    char buffer[1 << 16];
    while (left > 0) {
        const std::size_t n = std::fread(buffer, 1, std::size_t(std::min<long>(left, long(sizeof buffer))), file);
        if (n == 0)
            break;
        for (const char* p = buffer; (p = static_cast<const char*>(std::memchr(p, '\n', n - (p - buffer))));) {
            ++line;
            ++p;
        }
        left -= long(n);
    }
    std::fclose(file);
    // A file that ends before position gives 0, for unknown, rather than its last line number.
    return left == 0 ? int(line) : 0;
}

} // namespace

CEntityPlace FindEntityPlace(const std::string& path, long position)
{
    CEntityPlace place;
    if (path.empty() || position <= 0)
        return place;
    CDxfReader reader;
    reader.SetPath(path.c_str());
    int code = 0;
    const char* text = reader.ReadGroupAt(position, &code);
    if (!text)
        return place;
    place.type = text;
    // The handle stands among the entity's first groups; a sub-entity ends the search.
    for (int n = 0; n < 64 && (text = reader.ReadGroupAt(position, &code)) && code != 0; ++n) {
        if (code == 5) {
            place.handle = text;
            break;
        }
    }
    reader.Reset();
    place.line = LineAt(path, position);
    return place;
}

// The type read from the file wins over kind. A full text reads "LINE, Handle 2F, Layer 0, Zeile
// 3".
std::string DescribeEntity(const CEntityPlace& place, const char* kind, const char* layer)
{
    std::string text = !place.type.empty() ? place.type : kind ? kind : "";
    if (!place.handle.empty())
        text += ", Handle " + place.handle;
    if (layer && *layer)
        text += ", Layer " + std::string(layer);
    if (place.line > 0)
        text += ", Zeile " + std::to_string(place.line);
    return text;
}

} // namespace mox::caddoc
