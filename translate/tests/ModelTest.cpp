// The resource-text model: rows built from a real module and its language
// library, controls paired by id and class, display texts with escapes,
// edits, the name tables.

#include "caddoc/Figura60Ids.h"
#include "platform/resources/StringTable.h"
#include "platform/testing/ScopedTempDir.h"
#include "translate/DialogRow.h"
#include "translate/MenuRow.h"
#include "translate/ModuleRow.h"
#include "translate/ResourceNames.h"
#include "translate/StringBlockRow.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace mox;
using namespace mox::translate;
namespace fs = std::filesystem;

namespace {

// Checks how a module's dialogs, menus and string blocks are shown next to the texts of a resource
// library, and how edits to them are stored. A test builds a CModuleRow, attaches a library with
// PairWith, finds a resource row by type and id, and reads the texts through FillTexts and then
// GetTexts, since a list row is resolved to its text pair by key and kind. The fixture tests work
// on a library file that SetUp has to write before PairWith can open it. The last test needs no
// module and checks only the name lookups.
const std::string kBin = MOX_BIN_DIR;

// The (module text, translation) pairs of a resource row's text rows.
std::vector<std::pair<std::string, std::string>> shown(CResourceRow& row, std::vector<CTextRow>* rows = nullptr)
{
    std::vector<CTextRow> list;
    EXPECT_TRUE(row.FillTexts(list));
    std::vector<std::pair<std::string, std::string>> out;
    // One pair is added per row, in row order, so an index into the pairs also fits the row list
    // handed back to the caller.
    for (const CTextRow& r : list) {
        std::string m, t;
        EXPECT_TRUE(row.Texts()->GetTexts(r.key, r.kind, m, t));
        out.emplace_back(m, t);
    }
    if (rows)
        *rows = list;
    return out;
}

// The row still belongs to the module, so the pointer is good only while the module keeps it. The
// search ignores the language: the first match wins, and null means there is none.
CResourceRow* findRow(CModuleRow& module, std::uint16_t type, std::uint16_t id)
{
    for (auto& t : module.types)
        if (t->ResourceType() == type)
            for (auto& r : t->resources)
                if (r->Id() == res::ResId(id))
                    return r.get();
    return nullptr;
}

TEST(ResourceTextModel, RowsOfTheDrawingModuleShowItsTextsBesideTheLibrarys)
{
    mox::testing::ScopedTempDir dir("glossa-model");
    res::ResourceFile library;
    ASSERT_TRUE(library.load(kBin + "/Figura60DEU.res"));
    // The text goes in under 0x0407, the language of the module's own string table, although the
    // file is named ENG.
    ASSERT_TRUE(res::setString(library, IDS_LOAD_NONAME, 0x0407, "No drawing name given !"));
    const std::string libraryPath = (dir.path() / "Figura60ENG.res").string();
    ASSERT_TRUE(library.save(libraryPath));

    CModuleRow module(kBin + "/Figura60.so", 1234);
    std::string error;
    ASSERT_TRUE(module.PairWith(libraryPath, &error)) << error;
    std::vector<std::string> types;
    for (const auto& t : module.types)
        types.push_back(t->DisplayText());
    EXPECT_NE(std::find(types.begin(), types.end(), "Stringtable [00000407: GERMAN/GERMAN]"), types.end());
    EXPECT_EQ(module.DisplayText(), kBin + "/Figura60.so\n" + libraryPath);

    // A string block holds 16 ids and blocks count from 1. Id 100, for example, would lie in block
    // 100 / 16 + 1 = 7, and the row shows the block's first id, 96.
    auto* block = findRow(module, 6, IDS_LOAD_NONAME / 16 + 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->DisplayText(), std::to_string(IDS_LOAD_NONAME / 16 * 16));
    const auto texts = shown(*block);
    EXPECT_NE(
        std::find(texts.begin(), texts.end(),
                  std::pair<std::string, std::string>("Kein Zeichnungsname angegeben !", "No drawing name given !")),
        texts.end());
    // A multi-line text is shown with "\n"; unchanged texts translate to themselves.
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        std::pair<std::string, std::string>("[%s]\\nkann nicht geladen werden da\\n",
                                                            "[%s]\\nkann nicht geladen werden da\\n")),
              texts.end());
}

// Module and library both come from MOX_TEXTS_RES, and gtest builds a new fixture for each test,
// so an edit in one test does not reach the next.
class FixtureModule : public ::testing::Test {
protected:
    mox::testing::ScopedTempDir dir{"glossa-fixture"};
    // Members are initialised in the order they are declared, so dir has to stay above this line.
    std::string libraryPath = (dir.path() / "TextsENG.res").string();
    res::ResourceFile file;

    void SetUp() override
    {
        ASSERT_TRUE(file.load(MOX_TEXTS_RES));
        // The library's dialog 101 is the English one with its controls reordered.
        res::ResourceFile library = file;
        // The dialog (type 5) and its init strings (type 240) move together, because the strings
        // refer to controls by id. Both are read from file and written to the copy, so the source
        // does not change in between.
        library.setData(res::ResId(5), res::ResId(101), 0x0409, file.find(res::ResId(5), res::ResId(104))->data);
        library.setData(res::ResId(240), res::ResId(101), 0x0409, file.find(res::ResId(240), res::ResId(104))->data);
        ASSERT_TRUE(library.save(libraryPath));
    }
};

TEST_F(FixtureModule, ReorderedControlsPairByIdAndClass)
{
    CModuleRow module(MOX_TEXTS_RES, 1);
    ASSERT_TRUE(module.PairWith(libraryPath));
    // The cast of a null pointer is null too, so one check covers a missing row and a row of
    // another type.
    auto* dialog = dynamic_cast<CDialogRow*>(findRow(module, 5, 101));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->DisplayText(), "101 \"Alter Dialog\"");
    std::vector<CTextRow> rows;
    const auto texts = shown(*dialog, &rows);
    // Rows follow the controls, each with its init strings directly after it. The init data lists
    // Ein, Zwo, Dri, yet Dri comes first here because its list box (row 4) stands before the
    // control of the other two (row 6).
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Alter Dialog", "Old dialog"},
        {"OK", "OK (en)"},
        {"Name:", "Name (en):"},
        {"", ""},
        {"", ""},
        {"Dri", ""}, // the list box's string: the library has only two dialog-init strings
        {"", ""},
        {"Ein", "One"},
        {"Zwo", "Two"},
        {"Baum", "Tree"}, // the tree, not the button with its id
    };
    EXPECT_EQ(texts, expected);
    // Dialog-init strings hang below their control; empty module texts are grayed.
    EXPECT_EQ(rows[5].parent, 4);
    EXPECT_EQ(rows[7].parent, 6);
    EXPECT_EQ(rows[8].parent, 6);
    EXPECT_TRUE(rows[3].grayed);
    EXPECT_FALSE(rows[1].grayed);
}

TEST_F(FixtureModule, OrdinalControlsHaveNoRowAndTheirStringsHangBelowTheLastRow)
{
    CModuleRow module(MOX_TEXTS_RES, 1);
    ASSERT_TRUE(module.PairWith(libraryPath));
    std::vector<CTextRow> rows;
    const auto texts = shown(*findRow(module, 5, 103), &rows);
    // Only the caption and one init string are listed. The string's own control has no row to be
    // its parent, so the nearest row above takes that place.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].first, "Bid");
    EXPECT_EQ(rows[1].parent, 0); // below the caption
}

TEST_F(FixtureModule, MenuRowsNestByPopupAndEndOfLevel)
{
    CModuleRow module(MOX_TEXTS_RES, 1);
    ASSERT_TRUE(module.PairWith(libraryPath));
    // A parent is a row index, and -1 marks the top level. &Datei at 0 holds the next three rows,
    // the one with the empty text included, and &Hilfe is back at -1.
    for (std::uint16_t id : {201, 202}) {
        std::vector<CTextRow> rows;
        shown(*findRow(module, 4, id), &rows);
        std::vector<int> parents;
        for (const auto& r : rows)
            parents.push_back(r.parent);
        EXPECT_EQ(parents, (std::vector<int>{-1, 0, 0, 0, -1})) << id;
    }
}

TEST_F(FixtureModule, EditsTurnEscapesBackAndAnEmptyEditKeepsTheTranslation)
{
    CModuleRow module(MOX_TEXTS_RES, 1);
    ASSERT_TRUE(module.PairWith(libraryPath));
    auto* block = findRow(module, 6, 2);
    std::vector<CTextRow> rows;
    shown(*block, &rows);
    CResTexts& texts = *block->Texts();
    const CTextRow first = rows[0];
    // \n and \t are typed as two characters and stored as one. \x is no known escape, so its
    // backslash stays.
    ASSERT_TRUE(texts.SetTranslation("First\\nline\\ttab \\x", first.key, first.kind));
    const CTextEntry* entry = texts.Entry(first.key, first.kind);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Wide(), u"First\nline\ttab \\x");
    // The call reports success but changes nothing, so an empty edit cannot be used to clear a
    // translation.
    EXPECT_TRUE(texts.SetTranslation("", first.key, first.kind));
    EXPECT_EQ(texts.Entry(first.key, first.kind)->Wide(), u"First\nline\ttab \\x");
    std::string m, t;
    // Reading the module's block again does not drop the edit, and GetTexts gives it back with its
    // escapes.
    ASSERT_TRUE(texts.Load(module.Module(), block->Key()));
    ASSERT_TRUE(texts.GetTexts(first.key, first.kind, m, t));
    EXPECT_EQ(t, "First\\nline\\ttab \\x");
    EXPECT_EQ(m, "Erste\\nZeile\\tTab");
    // The stored length is that of the stored text (a tab is one character).
    std::vector<std::uint8_t> block16, unused;
    bool hasSecond = false;
    ASSERT_TRUE(texts.BuildBlocks(module.Module(), block->Key(), block16, unused, hasSecond));
    res::StringBlock strings;
    ASSERT_TRUE(res::parseStringBlock(block16, strings));
    // The index is the position in the block, not in the text list: empty slots have no text
    // there, so Dritte is the second text but sits in slot 2.
    EXPECT_EQ(strings[0], u"First\nline\ttab \\x");
    EXPECT_EQ(strings[2], u"Dritte");
}

TEST(ResourceNames, SpotChecks)
{
    EXPECT_EQ(ResourceTypeName(5), "Dialog box");
    EXPECT_EQ(ResourceTypeName(23), "HTML document");
    EXPECT_EQ(ResourceTypeName(13), "");
    // The low ten bits are the language, the bits above them the sub-language: 0x0C07 is
    // sub-language 3 of language 7. The two lookups fail separately, so 0x0811 keeps JAPANESE
    // although its sub-language is unknown.
    const struct {
        std::uint16_t id;
        const char* language;
        const char* sub;
    } cases[] = {
        {0x0407, "GERMAN", "GERMAN"},
        {0x0409, "ENGLISH", "ENGLISH_US"},
        {0x0C07, "GERMAN", "GERMAN_AUSTRIAN"},
        {0x0816, "PORTUGUESE", "PORTUGUESE"},
        {0x0416, "PORTUGUESE", "PORTUGUESE_BRAZILIAN"},
        {0x0C1A, "CROATIAN", "SERBIAN_CYRILLIC"},
        {0x0861, "NEPALI", "NEPALI_INDIA"},
        {0x0000, "NEUTRAL", "NEUTRAL"},
        {0x0400, "NEUTRAL", "DEFAULT"},
        {0x0800, "NEUTRAL", "SYS_DEFAULT"},
        {0x0C00, "NEUTRAL", "???"},
        {0x0422, "???", "???"}, // Ukrainian is not in the table
        {0x0811, "JAPANESE", "???"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageName(c.id), c.language) << std::hex << c.id;
        EXPECT_EQ(SubLanguageName(c.id), c.sub) << std::hex << c.id;
    }
}

} // namespace
