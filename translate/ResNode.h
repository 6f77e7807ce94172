#pragma once
// The rows of the translation tool's two trees. Left tree: module rows, below
// them one row per resource type and language, below those the resource rows
// (dialog, menu, string block). Right tree: the text rows of the selected
// resource. Rows are plain objects; the dialog's trees show them.

#include "translate/ResTexts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mox::translate {

// Item types of the left tree's rows (text rows use their text kind).
enum RowType : int {
    kModuleRowType = 0,
    kResTypeRowType = 1,
    kMenuRowType = 2,
    kStringBlockRowType = 3,
    kDialogRowType = 4
};

// One text row of the right tree: the key and kind of its text, its parent
// (an index into the same list, -1 at the top level) and whether it is grayed
// (the module's text is empty).
struct CTextRow {
    int key = -1;
    int kind = 0;
    int parent = -1;
    bool grayed = false;
};

class CResRow {
public:
    virtual ~CResRow() = default;
};

class CResTypeRow;

class CResNode : public CResRow {
public:
    virtual CResTexts* Texts() { return nullptr; }
    virtual std::uint16_t Language() const { return 0; }
    virtual std::uint16_t ResourceType() const { return 0; }
    virtual std::uint16_t SecondType() const { return 0; }
    virtual int ItemType() const { return -99; }
    // The row's text as the tree draws it (module rows: two lines).
    virtual std::string DisplayText() const { return {}; }
    // The text rows of the right tree; false when the row has none (or its
    // module resource cannot be found).
    virtual bool FillTexts(std::vector<CTextRow>&) { return false; }
};

} // namespace mox::translate
