#pragma once
// The machining macro: a parameter block with list and sort data, tool,
// priority, macro number and the sub-items attached to it ("NC-Neu" macros,
// contour items). Concrete macros of the experts derive from it.

#include "app/conversion/MacroNumbers.h"
#include "app/conversion/ParaBlock.h"
#include "base/ListNode.h"
#include "base/NodeList.h"
#include "base/SafeFormat.h"
#include "base/SimpleList.h"
#include "base/SimpleNode.h"
#include "cad/Point3D.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

class CDocConnection;
class CMprFile;
class CMacro;
class CPrecision;

inline constexpr std::int32_t kMacroNcNew = MacroNumber::kNcNew;

// Compare context of macro lists.
struct CMacroSortContext : CListCompareContext {
    enum : std::uint32_t { kNumber = 0x1, kPriority = 0x2, kTool = 0x4, kIdentical = 0x8 };
    explicit CMacroSortContext(CDocConnection* c = nullptr, std::uint32_t criteria = 0)
        : connection(c), criteria(criteria)
    {}
    CDocConnection* connection;
    std::uint32_t criteria;
    std::vector<std::uint16_t> indexes; // parameter entries compared in this order
    // Every drilling macro of the list carries the keys of its first two
    // entries as they stand (CMacroDrilling::NoteKeys).
    bool keyed = false;
};

// The link of an attached macro.
class CMacroSubItem : public CSimpleNode {
public:
    explicit CMacroSubItem(CMacro* attached) : attached_(attached) {}
    // Another sub-item matches (0) when it holds the same attached macro.
    std::int32_t match(CSimpleNode* other, std::int32_t key) override;
    virtual void Write(CMprFile& mpr, CDocConnection& connection);
    CMacro* Attached() const { return attached_; }

private:
    CMacro* attached_;
};

class CMacro : public CParaBlock, public CListNode {
public:
    CMacro(std::int32_t number, std::int32_t priority) : number_(std::int16_t(number)), priority_(priority) {}
    ~CMacro() override;

    // Makes a macro of type M (constructed from args) and fills it from the
    // current template (Fill): the caller owns what it gets. Nothing when
    // memory ran short for it (61255 at level 3 with the number, the shortage
    // noted, so that the run ends with it) or when its filling failed (the
    // filling has said why).
    template <class M, class... Args>
    static std::unique_ptr<M> Make(CDocConnection& c, std::int32_t number, const std::string& aliasList,
                                   const std::string& fieldList, std::uint32_t nameId, Args&&... args);
    // A plain macro made and filled so.
    static std::unique_ptr<CMacro> Create(CDocConnection& c, std::int32_t number, std::int32_t priority,
                                          const std::string& aliasList, const std::string& fieldList,
                                          std::uint32_t nameId);
    // Fills the block from the current template, then tool and priority;
    // false when the block could not be filled (the macro stays the caller's).
    bool Fill(CDocConnection& c, const std::string& aliasList, const std::string& fieldList, std::uint32_t nameId);
    // No memory for a macro of that number: 61255 at level 3, and the shortage noted.
    static void ReportNoMemory(CDocConnection& c, std::int32_t number);

    void Dump(CDocConnection& c, const std::string& text) const override;
    virtual CMacroSubItem* CreateSubItem(CMacro* macro, std::int32_t data);
    virtual bool Mergeable(const CMacro& other, CDocConnection& c) const;
    virtual void Write(CMprFile& mpr, CDocConnection& c);
    virtual void Release(CDocConnection& c);
    std::int32_t compare(CListCompareContext* context) override;

    void Log(CDocConnection& c, short level, std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args = {}) const;
    void NotifySubItems(CMprFile& mpr, CDocConnection& c);
    // Attaches every "NC-Neu" macro of the pending list whose point lies on the current entity.
    void AttachPending(CDocConnection& c, CNodeList& pending, std::int32_t data);
    // Adds the sub-item unless an equal one is there (then it is deleted).
    void AddSubItem(CMacroSubItem* item);
    // Hands every sub-item to this macro's list (doubles dropped); other's list is empty afterwards.
    void TakeSubItems(CMacro& other);

    std::int32_t Number() const { return number_; }
    std::int32_t Priority() const { return priority_; }
    void SetPriority(std::int32_t p) { priority_ = p; }
    std::int16_t Tool() const { return tool_; }
    std::int32_t AbsTool() const { return tool_ < 0 ? -tool_ : tool_; }
    std::uint16_t ToolEntry() const { return toolEntry_; }
    CSimpleList& SubItems() { return subItems_; }
    // Copies number, priority, tool and the parameter block of another macro.
    void CopyFrom(const CMacro& other);

    // The tool from the tool entry; priority += its tool priority.
    void ReadTool(CDocConnection& c);

protected:
    // The macro head and the writable entries, without the sub-items.
    void WriteParameters(CMprFile& mpr, CDocConnection& c);
    void WriteRk(std::uint16_t index, CMprFile& mpr, CDocConnection& c) const;
    // The radius-correction rule on a side text: the names as they are, any other text as a formula.
    void WriteRkText(const std::string& tag, std::string text, CMprFile& mpr, CDocConnection& c) const;
    // Whole macro equality with the other criteria of the context.
    int CompareCriteria(const CMacro& n, const CMacroSortContext& ctx) const;
    // Its parts: number, priority and tool (inline: every compare of a sort
    // starts here); then one parameter entry.
    int CompareHead(const CMacro& n, const CMacroSortContext& ctx) const
    {
        auto order = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
        if (ctx.criteria & CMacroSortContext::kNumber)
            if (int r = order(number_, n.number_))
                return r;
        if (ctx.criteria & CMacroSortContext::kPriority)
            if (int r = order(n.priority_, priority_))
                return r;
        if (ctx.criteria & CMacroSortContext::kTool)
            if (int r = order(AbsTool(), n.AbsTool()))
                return r;
        return 0;
    }
    int CompareEntry(std::uint16_t index, const CMacro& n, const CPrecision* precision) const;
    // The list compare (compare) with the given criteria, which must answer
    // as CompareCriteria does: an identical twin is looked for among the
    // neighbours that the criteria find equal.
    template <class Criteria>
    std::int32_t CompareWith(CListCompareContext* context, Criteria criteria);

    std::uint16_t toolEntry_ = 0xFFFF;
    std::int16_t tool_ = 0;
    std::int16_t number_;
    std::int32_t priority_;
    CSimpleList subItems_;
};

template <class M, class... Args>
std::unique_ptr<M> CMacro::Make(CDocConnection& c, std::int32_t number, const std::string& aliasList,
                                const std::string& fieldList, std::uint32_t nameId, Args&&... args)
{
    std::unique_ptr<M> m(new (std::nothrow) M(std::forward<Args>(args)...));
    if (!m) {
        ReportNoMemory(c, number);
        return nullptr;
    }
    if (!static_cast<CMacro&>(*m).Fill(c, aliasList, fieldList, nameId))
        return nullptr;
    return m;
}

template <class Criteria>
std::int32_t CMacro::CompareWith(CListCompareContext* context, Criteria criteria)
{
    auto& ctx = *static_cast<CMacroSortContext*>(context);
    const CMacro& n = *static_cast<CMacro*>(ctx.node);
    if (int r = criteria(*this, n, ctx))
        return r;
    if (!(ctx.criteria & CMacroSortContext::kIdentical) || Identical(n))
        return 0;
    // Equal by the other criteria but not identical: an identical twin may
    // stand before or after this macro within the run of equal ones.
    for (int direction : {0, 1}) {
        for (CListNode* p = getNeighbour(direction); p; p = p->getNeighbour(direction)) {
            CMacro* m = static_cast<CMacro*>(p);
            if (criteria(*m, n, ctx) != 0)
                break;
            if (m->Identical(n)) {
                ctx.found = m;
                return 0;
            }
        }
    }
    return -1;
}

// The "NC-Neu" macro (number 117): where it lies on its entity, whether it
// is for single machining, its attach number and whether it was attached.
class CMacroNcNew : public CMacro {
public:
    CMacroNcNew(std::int32_t priority, bool single, bool attachGiven, std::int32_t attach)
        : CMacro(kMacroNcNew, priority), single(single), attachGiven(attachGiven), attach(attach)
    {}
    CPoint3D point;
    bool single;
    bool attachGiven;
    std::int32_t attach;
    bool attached = false;
};
