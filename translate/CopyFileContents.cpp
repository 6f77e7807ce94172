/*
 * Reads the whole source into memory before it touches the target, and tells the user which of the
 * two steps failed.
 */
#include "translate/CopyFileContents.h"

#include "platform/system/ReplaceFile.h"
#include "platform/ui/CommonDialogs.h"

#include <fstream>
#include <iterator>

namespace mox::translate {

int CopyFileContents(const std::string& source, const std::string& target, QWidget* owner)
{
    std::ifstream in(source, std::ios::binary);
    std::string data;
    bool readable = bool(in);
    if (readable) {
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        readable = !in.bad();
    }
    if (!readable) {
        ui::dialogs().messageBox(owner, source, "Cannot read:", ui::MB_OK | ui::MB_ICONWARNING);
        return 1;
    }
    // The data is complete at this point. An empty source is no error: it gives an empty target
    // and 0.
    if (!sys::replaceFile(target, data)) {
        ui::dialogs().messageBox(owner, target, "Cannot create:", ui::MB_OK | ui::MB_ICONWARNING);
        return 2;
    }
    return 0;
}

} // namespace mox::translate
