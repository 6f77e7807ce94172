#pragma once
// The texts of a dialog template (DIALOG or DIALOGEX) and of its dialog-init
// data (type 240, same id and language): the caption (kind 5), the control
// titles (kinds 6 to 12 by control class; ordinal titles carry no text) and
// the list and combo box strings of the dialog-init records (kind -2).
//
// Layouts as published: a DIALOGEX item's creation data is its 16-bit count
// and that many bytes after it; a DIALOG item's count includes its own word.
// Library controls are paired with the module's by id and class, so a
// library dialog whose controls come in another order still pairs.

#include "translate/ResTexts.h"

#include <string>
#include <vector>

namespace mox::translate {

struct DialogItemLayout {
    std::size_t start = 0;
    std::size_t title = 0; // offset of the title field
    std::size_t titleEnd = 0; // after the title field
    std::size_t end = 0; // after the creation data (before padding)
    std::uint16_t id = 0;
    int kind = kOtherClassText;
    bool classIsOrdinal = false;
    std::uint16_t classOrdinal = 0;
    std::u16string className;
    bool titleIsOrdinal = false;
};

struct DialogLayout {
    bool extended = false;
    bool headerComplete = false; // caption and font block lie within the data
    std::uint16_t count = 0;
    std::size_t caption = 0;
    std::size_t captionEnd = 0;
    std::size_t headerEnd = 0; // after the font block
    std::vector<DialogItemLayout> items; // the items that lie within the data
};

bool ParseDialogLayout(std::span<const std::uint8_t> data, DialogLayout& out);

// One record of dialog-init data.
struct DialogInitRecord {
    std::size_t start = 0;
    std::uint16_t control = 0;
    std::uint16_t message = 0;
    bool isString = false;
    std::size_t end = 0; // after the data
};

// The records up to the terminating control id 0 (not included); *stop is
// where the walk ended (the terminator, or the first record that is damaged
// or does not fit).
std::vector<DialogInitRecord> ParseDialogInit(std::span<const std::uint8_t> data, std::size_t* stop);

class CDialogTexts : public CResTexts {
public:
    std::unique_ptr<CResTexts> Clone() const override { return std::make_unique<CDialogTexts>(); }
    bool TemplateText(int i, TextRef& out) const override;
    bool SecondText(int i, TextRef& out) const override;
    int CountTexts(int* second) const override;
    bool BuildTemplate(std::vector<std::uint8_t>& out) const override;
    bool BuildSecond(std::vector<std::uint8_t>& out) const override;
    std::uint16_t SecondType() const override { return 240; }
    bool MatchTemplateText(const CResTexts& module, int i, TextRef& out) const override;

    const DialogLayout& Layout() const { return layout_; }
    const std::vector<DialogInitRecord>& InitRecords() const { return records_; }
    // The module's caption (empty when not loaded).
    std::u16string Caption() const;

private:
    void Parse() const;
    mutable const void* parsedFor_ = nullptr;
    mutable std::size_t parsedSize_ = 0, parsedSecond_ = 0;
    mutable DialogLayout layout_;
    mutable std::vector<DialogInitRecord> records_;
    mutable std::size_t initStop_ = 0;
    mutable int lastMatched_ = -1;
};

} // namespace mox::translate
