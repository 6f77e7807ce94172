// The readers and writers of the translation tool over resources compiled by
// the resource compiler: every format written back byte for byte without
// translations, longer and shorter translations read back by the UI layer's
// independent template parsers, truncated resources never read past their end.

#include "platform/resources/ResourceFile.h"
#include "platform/ui/DialogInit.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MenuTemplate.h"
#include "translate/DialogTexts.h"
#include "translate/MenuTexts.h"
#include "translate/StringTexts.h"

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::translate;

namespace {

// Runs the text readers and writers directly on compiled resources, without rows or dialogs in
// between. fixture loads the resources, textsFor picks the reader for a type, and keyOf names one
// resource. A reader gives out its texts by index through TemplateText and SecondText, takes
// translations by key and kind, and puts everything together in BuildBlocks, with one output for
// the resource and one for a dialog's init strings. Where a library takes part, it is attached
// before Load or BuildBlocks. The bytes built are compared with the source or read back with the
// ui parsers.
res::ResourceFile fixture()
{
    res::ResourceFile f;
    res::ResourceError e;
    EXPECT_TRUE(f.load(MOX_TEXTS_RES, &e)) << e.text();
    return f;
}

// Types 4, 5 and 6 are menus, dialogs and string blocks. Callers take null as the sign to skip a
// resource; dialog-init data (type 240) gets null as well, because it is read together with its
// dialog.
std::unique_ptr<CResTexts> textsFor(std::uint16_t type)
{
    switch (type) {
    case 4:
        return std::make_unique<CMenuTexts>();
    case 5:
        return std::make_unique<CDialogTexts>();
    case 6:
        return std::make_unique<CStringTexts>();
    default:
        return nullptr;
    }
}

// The default is the language under which the tests look up the fixture's resources.
ResKey keyOf(std::uint16_t type, std::uint16_t id, std::uint16_t language = 0x0409)
{
    return {type, res::ResId(id), language};
}

// Every (module text, translation) of a loaded texts object, in text order.
std::vector<std::pair<std::string, std::string>> textsOf(CResTexts& t)
{
    std::vector<std::pair<std::string, std::string>> out;
    TextRef ref;
    // The number of texts is not asked for: the index runs until TemplateText returns false. A
    // text that GetTexts refuses, such as an ordinal title, is left out, so the list can be
    // shorter than the walk.
    for (int i = 0; t.TemplateText(i, ref); ++i) {
        std::string m, tr;
        if (t.GetTexts(ref.key, ref.kind, m, tr))
            out.emplace_back(m, tr);
    }
    // The init strings follow after all template texts, not below their controls as in the rows of
    // the tool.
    for (int j = 0; t.SecondText(j, ref); ++j) {
        std::string m, tr;
        if (t.GetTexts(ref.key, ref.kind, m, tr))
            out.emplace_back(m, tr);
    }
    return out;
}

TEST(ResourceWalk, EveryFormatWritesBackByteForByteWithoutTranslations)
{
    const res::ResourceFile file = fixture();
    const res::ResourceFile empty;
    int checked = 0;
    for (std::size_t i = 0; i < file.count(); ++i) {
        const res::ResourceEntry& e = file.entry(i);
        auto texts = textsFor(e.type.ordinal());
        if (!texts)
            continue;
        const ResKey key{e.type.ordinal(), e.name, e.language};
        SCOPED_TRACE(e.type.toString() + "/" + e.name.toString());
        // No library at all, and a library that holds the same texts.
        for (const res::ResourceFile* library : {&empty, &file}) {
            // No Load comes before BuildBlocks here, so it has to read the module's resource by
            // itself. The same object serves both passes, so the second library has to replace the
            // first.
            texts->AttachLibrary(file, *library, key);
            std::vector<std::uint8_t> tmpl, second;
            bool hasSecond = false;
            ASSERT_TRUE(texts->BuildBlocks(file, key, tmpl, second, hasSecond));
            EXPECT_EQ(tmpl, e.data);
            const res::ResourceEntry* init = file.find(res::ResId(240), e.name, e.language);
            // A second block is due only for a dialog that has init data under its own name and
            // language; the type check keeps out a menu or string block that happens to have the
            // same number.
            EXPECT_EQ(hasSecond, init != nullptr && e.type.ordinal() == 5);
            if (hasSecond) {
                EXPECT_EQ(second, init->data);
            }
        }
        ++checked;
    }
    // Without this count the test would also pass if the loop had skipped every resource.
    EXPECT_EQ(checked, 7); // dialogs 101-104, menus 201-202, string block 2
}

TEST(ResourceWalk, ReadsTheTextsOfEachFormatWithTheirKinds)
{
    const res::ResourceFile file = fixture();
    struct Case {
        std::uint16_t type, id;
        std::vector<std::pair<int, std::string>> texts; // kind, display text ("" and ordinal: none)
    };
    // The kinds tell where a text comes from: 5 is the dialog caption, 6 to 12 are controls by
    // their class, -1 a string of a block, -2 a dialog-init string and -3 a menu item.
    const Case cases[] = {
        {5,
         101,
         {{5, "Alter Dialog"},
          {6, "OK"},
          {8, "Name:"},
          {7, ""},
          {9, ""},
          {11, ""},
          {12, "Baum"},
          {-2, "Ein"},
          {-2, "Zwo"},
          {-2, "Dri"}}},
        // Creation data is stepped over by its own count; a class given by name is kind 12.
        {5, 102, {{5, "Neuer Dialog"}, {6, "Abbrechen"}, {12, "Daten"}, {8, "Danach"}}},
        // Ordinal titles (icons, bitmaps) have no text.
        {5, 103, {{5, ""}, {8, "<ordinal>"}, {12, "<ordinal>"}, {-2, "Bid"}}},
        {4, 201, {{-3, "&Datei"}, {-3, "Ö&ffnen\\tStrg+O"}, {-3, ""}, {-3, "&Ende"}, {-3, "&Hilfe"}}},
        {4, 202, {{-3, "&Datei"}, {-3, "Ö&ffnen"}, {-3, ""}, {-3, "&Ende"}, {-3, "&Hilfe"}}},
        {6, 2, {{-1, "Erste\\nZeile\\tTab"}, {-1, "Dritte"}, {-1, "Letzte"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto texts = textsFor(c.type);
        ASSERT_TRUE(texts->Load(file, keyOf(c.type, c.id)));
        std::vector<std::pair<int, std::string>> got;
        TextRef ref;
        for (int i = 0; texts->TemplateText(i, ref); ++i) {
            std::string m, tr;
            // TemplateText lists an ordinal title although GetTexts returns false for it. An empty
            // text is different: there GetTexts succeeds and gives "".
            got.emplace_back(ref.kind, texts->GetTexts(ref.key, ref.kind, m, tr) ? m : "<ordinal>");
        }
        for (int j = 0; texts->SecondText(j, ref); ++j) {
            std::string m, tr;
            ASSERT_TRUE(texts->GetTexts(ref.key, ref.kind, m, tr));
            got.emplace_back(ref.kind, m);
        }
        EXPECT_EQ(got, c.texts);
    }
}

// Translations of other lengths move every later item; the UI layer's
// parsers (which align every item to 4 themselves) read the result back.
TEST(ResourceWalk, LongerAndShorterTranslationsShiftLaterItemsAligned)
{
    const res::ResourceFile file = fixture();
    const std::string longCaption = "A much longer caption of the new dialog";
    {
        CDialogTexts texts;
        const ResKey key = keyOf(5, 102);
        // The library is a temporary that ends with this statement, so AttachLibrary has to take
        // what it needs at once and must not keep a reference to it.
        texts.AttachLibrary(file, res::ResourceFile{}, key);
        ASSERT_TRUE(texts.Load(file, key));
        TextRef caption, cancel, data;
        ASSERT_TRUE(texts.TemplateText(0, caption) && texts.TemplateText(1, cancel) && texts.TemplateText(2, data));
        // The caption grows from 12 to 39 characters, which is 54 bytes in UTF-16. That is no
        // multiple of 4, so the padding before the first item has to be worked out anew and cannot
        // be copied.
        ASSERT_TRUE(texts.SetTranslation(longCaption, caption.key, caption.kind));
        // A shorter text goes the other way: from 9 characters to 3 takes 12 bytes out, and the
        // later items have to move up.
        ASSERT_TRUE(texts.SetTranslation("Esc", cancel.key, cancel.kind));
        ASSERT_TRUE(texts.SetTranslation("Data\\twith tab", data.key, data.kind));
        std::vector<std::uint8_t> tmpl, second;
        bool hasSecond = false;
        ASSERT_TRUE(texts.BuildBlocks(file, key, tmpl, second, hasSecond));
        const auto before = ui::parseDialogTemplate(file.find(res::ResId(5), res::ResId(102), 0x0409)->data);
        std::string error;
        const auto after = ui::parseDialogTemplate(tmpl, &error);
        ASSERT_TRUE(after && before) << error;
        EXPECT_EQ(after->caption, longCaption);
        EXPECT_EQ(after->fontFace, before->fontFace);
        ASSERT_EQ(after->items.size(), 3u);
        EXPECT_EQ(after->items[0].text.text, "Esc");
        EXPECT_EQ(after->items[1].text.text, "Data\twith tab");
        // The creation data comes after the title within its item, so the longer title pushes it
        // back; its bytes must not change.
        EXPECT_EQ(after->items[1].creationData, (std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0}));
        EXPECT_EQ(after->items[2].text.text, "Danach");
        // A misplaced item start would show up here, since these fields are read from fixed
        // positions in the item's header.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(after->items[i].id, before->items[i].id);
            EXPECT_EQ(after->items[i].style, before->items[i].style);
            EXPECT_EQ(after->items[i].cx, before->items[i].cx);
        }
    }
    for (std::uint16_t id : {201, 202}) {
        SCOPED_TRACE(id);
        CMenuTexts texts;
        const ResKey key = keyOf(4, id);
        texts.AttachLibrary(file, res::ResourceFile{}, key);
        ASSERT_TRUE(texts.Load(file, key));
        TextRef popup, open;
        // Text 0 is the pop-up and text 1 the first item inside it, as the walk goes into a pop-up
        // before it moves on.
        ASSERT_TRUE(texts.TemplateText(0, popup) && texts.TemplateText(1, open));
        ASSERT_TRUE(texts.SetTranslation("&File menu", popup.key, popup.kind));
        ASSERT_TRUE(texts.SetTranslation("&Open", open.key, open.kind));
        std::vector<std::uint8_t> tmpl, second;
        bool hasSecond = false;
        ASSERT_TRUE(texts.BuildBlocks(file, key, tmpl, second, hasSecond));
        const auto before = ui::parseMenuTemplate(file.find(res::ResId(4), res::ResId(id), 0x0409)->data);
        auto after = ui::parseMenuTemplate(tmpl);
        ASSERT_TRUE(before && after);
        // The expected menu is the parsed original with two texts changed, so one comparison
        // covers all the other fields as well. In menu 201 the new text also replaces the shortcut
        // after the tab.
        auto expected = *before;
        expected.items[0].text = "&File menu";
        expected.items[0].children[0].text = "&Open";
        EXPECT_EQ(*after, expected); // ids, states, the pop-up's help id and nesting kept
    }
}

TEST(ResourceWalk, DialogInitKeepsOtherRecordsAndTheOldMessageCodes)
{
    const res::ResourceFile file = fixture();
    CDialogTexts texts;
    const ResKey key = keyOf(5, 101);
    texts.AttachLibrary(file, res::ResourceFile{}, key);
    ASSERT_TRUE(texts.Load(file, key));
    TextRef first, second;
    ASSERT_TRUE(texts.SecondText(0, first) && texts.SecondText(1, second));
    // ö and ß take two bytes each in UTF-8 but one in Windows-1252, so these 17 characters are
    // stored as 18 bytes with the closing zero.
    ASSERT_TRUE(texts.SetTranslation("Größer als vorher", first.key, kInitText));
    ASSERT_TRUE(texts.SetTranslation("2", second.key, kInitText));
    // A character that Windows-1252 cannot hold is refused; the entry stays.
    std::string error;
    EXPECT_FALSE(texts.SetTranslation("Zwei ☃", second.key, kInitText, &error));
    EXPECT_FALSE(error.empty());
    std::vector<std::uint8_t> tmpl, init;
    bool hasInit = false;
    ASSERT_TRUE(texts.BuildBlocks(file, key, tmpl, init, hasInit));
    ASSERT_TRUE(hasInit);
    const auto records = ui::parseDialogInit(init);
    ASSERT_TRUE(records);
    // Records and texts count differently: the third record holds raw bytes and is no text, so Dri
    // is text 2 but record 3.
    ASSERT_EQ(records->size(), 4u);
    EXPECT_EQ((*records)[0].message, 0x0403);
    // Windows-1252 bytes, the length counting them and the zero.
    EXPECT_EQ((*records)[0].data, (std::vector<std::uint8_t>{'G', 'r', 0xF6, 0xDF, 'e', 'r', ' ', 'a', 'l', 's', ' ',
                                                             'v', 'o', 'r', 'h', 'e', 'r', 0}));
    // The message number is carried over from the source and not chosen anew to suit the control,
    // so even this unusual one has to come back.
    EXPECT_EQ((*records)[1].message, 0x1234);
    EXPECT_EQ((*records)[1].data, (std::vector<std::uint8_t>{'2', 0}));
    EXPECT_EQ((*records)[2], (ui::DialogInitEntry{1004, 0x0376, {1, 2, 3, 4}}));
    EXPECT_EQ((*records)[3].data, (std::vector<std::uint8_t>{'D', 'r', 'i', 0}));
}

// A cut-off resource is read only as far as it goes: fewer texts, each the
// same as in the whole resource, and written back unchanged.
TEST(ResourceWalk, TruncatedResourcesAreNeverReadPastTheirSize)
{
    const res::ResourceFile file = fixture();
    for (std::size_t i = 0; i < file.count(); ++i) {
        const res::ResourceEntry& e = file.entry(i);
        auto whole = textsFor(e.type.ordinal());
        if (!whole)
            continue;
        const ResKey key{e.type.ordinal(), e.name, e.language};
        ASSERT_TRUE(whole->Load(file, key));
        const auto full = textsOf(*whole);
        // Every length from 0 up to one byte less than the whole is tried, so the cut also falls
        // inside headers, counts and characters.
        for (std::size_t cut = 0; cut < e.data.size(); ++cut) {
            SCOPED_TRACE(e.name.toString() + " cut at " + std::to_string(cut));
            // Only this one resource is cut in a fresh copy of the file. The init strings of a cut
            // dialog therefore stay complete.
            res::ResourceFile truncated = file;
            truncated.setData(e.type, e.name, e.language,
                              std::vector<std::uint8_t>(e.data.begin(), e.data.begin() + std::ptrdiff_t(cut)));
            auto texts = textsFor(e.type.ordinal());
            // The library is the whole file, so it knows texts that the cut resource no longer
            // has; they must not get into the output.
            texts->AttachLibrary(truncated, file, key);
            // Load has to succeed even on an empty resource: a cut means fewer texts, not an
            // error.
            ASSERT_TRUE(texts->Load(truncated, key));
            const auto part = textsOf(*texts);
            ASSERT_LE(part.size(), full.size());
            // Dialogs are left out because their init strings follow the template texts and move
            // up when some of those are lost. With three of dialog 101's seven template texts
            // left, index 3 would be Ein and no longer the fourth control.
            for (std::size_t k = 0; k < part.size() && e.type.ordinal() != 5; ++k)
                EXPECT_EQ(part[k].first, full[k].first);
            std::vector<std::uint8_t> tmpl, second;
            bool hasSecond = false;
            // The result is not checked, only the bytes: whatever is left of the resource has to
            // come out as it went in.
            texts->BuildBlocks(truncated, key, tmpl, second, hasSecond);
            EXPECT_EQ(tmpl, truncated.find(e.type, e.name, e.language)->data);
        }
    }
}

TEST(ResourceWalk, DamagedDialogInitEndsTheWalkAndKeepsTheRest)
{
    res::ResourceFile file = fixture();
    // This is a copy of the bytes, so changing it leaves the file alone until setData puts it
    // back.
    std::vector<std::uint8_t> init = file.find(res::ResId(240), res::ResId(101), 0x0409)->data;
    // The first record takes 12 bytes, 8 for id, message and length and 4 for Ein with its zero,
    // so the changed byte lies in the second record.
    init[12 + 7] = 'X'; // the second string no longer ends in its zero
    file.setData(res::ResId(240), res::ResId(101), 0x0409, init);
    CDialogTexts texts;
    const ResKey key = keyOf(5, 101);
    ASSERT_TRUE(texts.Load(file, key));
    int second = 0;
    texts.CountTexts(&second);
    // Ein, before the damage, still counts. The walk stops at the second record, so Dri further on
    // is not found either.
    EXPECT_EQ(second, 1);
    std::vector<std::uint8_t> tmpl, out;
    bool hasSecond = false;
    ASSERT_TRUE(texts.BuildBlocks(file, key, tmpl, out, hasSecond));
    // From the damaged record on, the bytes are copied as they stand, so nothing after it is lost
    // when the dialog is written.
    EXPECT_EQ(out, init);
}

} // namespace
