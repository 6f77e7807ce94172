#include "app/conversion/ExpertContoures.h"

#include "app/conversion/CtrArc.h"
#include "app/conversion/CtrSectionText.h"
#include "app/conversion/DocConnection.h"
#include "app/conversion/MacroList.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "cad/ArcMath.h"
#include "cad/EntityIds.h"
#include "platform/threads/RunRecord.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

using namespace mox;
using namespace mox::conversion;
using com::Variant;

namespace {
constexpr const char* kContourAlias = "TNO,,RK,,";
constexpr const char* kPolygonAlias = "WZ,,RK,TI,";
bool IsPolygonMacro(std::int32_t macro)
{
    return macro == MacroNumber::kPolygon || macro == MacroNumber::kPolygonPlain;
}
} // namespace

// --- CCtrItem / CCtrContour ---------------------------------------------------

bool CCtrItem::Point(bool end, CPoint3D& out) const
{
    const int i = (end != Swapped()) ? 1 : 0;
    out = points[i];
    return readable[i];
}

void CCtrItem::Params(bool end, const CParaValue* out[3]) const
{
    static const char* const tags[2][3] = {{"XA", "YA", "ZA"}, {"XE", "YE", "ZE"}};
    const int i = (end != Swapped()) ? 1 : 0;
    for (int a = 0; a < 3; ++a)
        out[a] = params.ValueOf(tags[i][a]);
}

void CCtrContour::Reverse()
{
    items.front()->flags &= ~CCtrItem::kFirst;
    items.back()->flags |= CCtrItem::kFirst;
    std::reverse(items.begin(), items.end());
    for (CCtrItem* i : items)
        i->flags ^= CCtrItem::kSwapped;
}

// --- CMacroContour -------------------------------------------------------------

void CMacroContour::Attach(CCtrItem* item)
{
    if (!item || !attached_.try_emplace(item, spans.size()).second)
        return;
    CCtrSpan s;
    s.item = item;
    spans.push_back(s);
}

void CMacroContour::Resolve(const CCtrItem* item, std::int32_t contour, std::int32_t first, std::int32_t last)
{
    auto it = attached_.find(item);
    if (it == attached_.end())
        return;
    CCtrSpan& s = spans[it->second];
    attached_.erase(it);
    s.item = nullptr;
    s.contour = contour;
    s.first = first;
    s.last = last;
}

void CMacroContour::JoinSpans()
{
    // Unresolved spans (items that wrote nothing) are dropped: they have no elements.
    attached_.clear();
    attached_.rehash(0);
    spans.erase(std::remove_if(spans.begin(), spans.end(), [](const CCtrSpan& s) { return s.contour == 0; }),
                spans.end());
    std::sort(spans.begin(), spans.end(), [](const CCtrSpan& a, const CCtrSpan& b) {
        if (a.contour != b.contour)
            return std::uint32_t(a.contour) < std::uint32_t(b.contour);
        if (a.first != b.first)
            return std::uint32_t(a.first) < std::uint32_t(b.first);
        return std::uint32_t(a.last) < std::uint32_t(b.last);
    });
    std::vector<CCtrSpan> joined;
    for (const CCtrSpan& s : spans) {
        if (!joined.empty() && joined.back().contour == s.contour && s.first == joined.back().last + 1)
            joined.back().last = std::max(joined.back().last, s.last);
        else
            joined.push_back(s);
    }
    spans = std::move(joined);
}

CMacroSubItem* CMacroContour::CreateSubItem(CMacro* macro, std::int32_t data)
{
    return new (std::nothrow) CCtrAttachRef(macro, data);
}

namespace {
// "contour:element", as the EA and EE parameters name a contour's element.
std::string ElementRef(long contour, long element)
{
    char buf[48];
    char* end = std::to_chars(buf, buf + 24, contour).ptr;
    *end++ = ':';
    end = std::to_chars(end, buf + sizeof buf, element).ptr;
    return std::string(buf, end);
}
} // namespace

void CMacroContour::Write(CMprFile& mpr, CDocConnection& c)
{
    for (const CCtrSpan& s : spans) {
        if (s.contour == 0)
            continue;
        WriteParameters(mpr, c);
        mpr.WriteText("EA", ElementRef(s.contour, s.first - 1), false, true);
        mpr.WriteText("EE", ElementRef(s.contour, s.last), false, true);
        for (CSimpleNode* n = subItems_.getFirst(); n; n = n->getNext()) {
            auto* ref = dynamic_cast<CCtrAttachRef*>(n);
            if (ref && ref->contour == s.contour && ref->element >= s.first - 1 && ref->element <= s.last)
                ref->Write(mpr, c);
        }
    }
}

void CMacroContour::Dump(CDocConnection& c, const std::string& text) const
{
    CMacro::Dump(c, text);
    for (const CCtrSpan& s : spans) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %d:%d->%d", s.contour, s.first, s.last);
        c.Log().LogText(-1, buf);
    }
}

// --- CExpertContoures ----------------------------------------------------------

CExpertContoures::CExpertContoures(CDocConnection& connection) : CExpert(IDS_EXPERT_CONTOURS, connection)
{
    ForgetCellRange();
}

CExpertContoures::~CExpertContoures() { Clear(); }

void CExpertContoures::Setup()
{
    Reset();
    Clear();
    // The option text is a digit (bit 0: element 1) followed by a number (element 0).
    auto option = [&](long id, std::int32_t& number, bool& flag) {
        Variant v;
        if (!connection_.GetOption(id, v))
            return;
        std::string text;
        if (const std::string* t = v.deref().text())
            text = *t;
        else if (std::int32_t n = 0; v.toLong(n) == com::S_OK)
            text = std::to_string(n);
        if (text.empty() || text[0] < '0' || text[0] > '9')
            return;
        flag = (text[0] - '0') & 1;
        char* end = nullptr;
        const long n = std::strtol(text.c_str() + 1, &end, 10);
        if (end != text.c_str() + 1)
            number = std::int32_t(n);
    };
    option(7, searchDepth, checkDuplicates);
    option(8, polygonSearch, polygonDoubles);
    dumpItems = connection_.Log().Logging("0800");
    tolerance_ = std::fabs(connection_.JoinPrecision().getTolerance());
    if (!(tolerance_ > 0) || !std::isfinite(tolerance_))
        tolerance_ = 0.001;
}

void CExpertContoures::Clear()
{
    if (com::IDispatch* cad = connection_.CadDoc())
        for (const CCtrItem& i : items_)
            if (i.hCoorSys)
                CadDoc60Proxy(cad).CoorSysRemove(long(i.hCoorSys));
    items_.clear();
    contours_.clear();
    counts_.Clear();
    ends_.Clear();
    ForgetCellRange();
    dupFirst_.clear();
    dupFirst_.rehash(0);
    contourMacros_.deleteAll();
    polygonMacros_.deleteAll();
    if (com::IDispatch* cad = connection_.CadDoc())
        for (auto& p : polygons_)
            CadDoc60Proxy(cad).CtrTraceRemove(long(p->key));
    polygons_.clear();
    nextPolygonKey_ = 0;
    nextId_ = 0;
}

bool CExpertContoures::PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro)
{
    if (IsPolygonMacro(macro)) {
        WarnUnsupportedMarks(marks, RuleMark::kSingle | RuleMark::kNoMacro);
        if (variants == -1)
            Log(3, IDS_CONT_DATA_IGNORED);
        else if (variants == 8 && macro == MacroNumber::kPolygon) {
            // Each entity of such a rule is a polygon of its own.
            marks |= RuleMark::kSingle;
            if (com::IDispatch* q = RuleQuery())
                QueryEntitiesProxy(q).TemplateXOLVVariants(
                    std::string(kPolygonAlias), std::string("XA,YA,TI,WZ,05,RK,NM,??"), std::string("3:05,2:RK"));
        } else if (variants != 0)
            ReportBadVariants(macro, variants);
        return true;
    }
    WarnUnsupportedMarks(marks, RuleMark::kRelative | RuleMark::kSingle | RuleMark::kNoMacro);
    com::IDispatch* q = RuleQuery();
    auto variantsOf = [&](const char* tags) {
        if (q)
            QueryEntitiesProxy(q).TemplateXOLVVariants(std::string(kContourAlias), std::string(tags),
                                                       std::string("2:RK"));
    };
    switch (variants) {
    case -1:
        if (q)
            QueryEntitiesProxy(q).TemplateXOLVDorvanCont(std::string(kContourAlias));
        break;
    case 0:
        break;
    case 4:
        variantsOf("TNO,TI,RK,??");
        break;
    case 8:
        variantsOf("]XA,]YA,]XE,]YE,TNO,TI,RK,??");
        break;
    case 10:
        variantsOf("]XA,]YA,]XE,]YE,]RD,TNO,TI,RK,DS,??");
        break;
    default:
        ReportBadVariants(macro, variants);
        break;
    }
    return true;
}

void CExpertContoures::Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks)
{
    if (IsPolygonMacro(macro)) {
        BuildPolygon(pending, macro, priority, marks);
        return;
    }
    CCtrItem* item = AddItem(marks);
    if (marks & RuleMark::kNoMacro)
        return;
    std::unique_ptr<CMacroContour> made =
        CMacro::Make<CMacroContour>(connection_, macro, kContourAlias, "", nameId_, macro, priority);
    if (!made)
        return;
    CMacro* m = made.get();
    CListNode* placed = contourMacros_.insertSorted(m, sort_);
    if (placed == m)
        made.release(); // the list's now
    else
        m = static_cast<CMacro*>(placed); // an identical macro is listed: the new one goes
    if (item) {
        static_cast<CMacroContour*>(m)->Attach(item);
        m->AttachPending(connection_, pending, item->id);
    }
}

CCtrPolygon* CExpertContoures::FindPolygon()
{
    const CParaValue* nm = nullptr;
    std::string name;
    if (com::IDispatch* q = RuleQuery()) {
        long handle = 0;
        QueryEntitiesProxy(q).TemplateParamGet(std::string(kPolygonAlias), std::string("NM"), &handle);
        if (handle) {
            nm = InternFromSources(std::int32_t(handle), connection_);
            // The text now: a template text lives only as long as its template.
            if (nm)
                ValueText(nm, connection_, name, false);
        }
    }
    for (auto& p : polygons_)
        if (p->nmValue == nm)
            return p.get();
    auto* p = new (std::nothrow) CCtrPolygon(++nextPolygonKey_, nm, name);
    if (!p) {
        mox::sys::NoteShortOfMemory(); // the entity's polygon would be missing
        return nullptr;
    }
    polygons_.emplace_back(p);
    return p;
}

void CExpertContoures::BuildPolygon(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks)
{
    CCtrPolygon* group = FindPolygon();
    com::IDispatch* cad = connection_.CadDoc();
    if (!group || !cad)
        return;
    long h = 0;
    CadDoc60Proxy(cad).CtrTraceAddSelected(long(group->key), long(marks), long(polygonDoubles ? 1 : 0),
                                           long(polygonSearch), 0L, &h);
    if (!h)
        return; // the drawing document has said why
    CBoundingBox box;
    if (connection_.SelectedBox(box))
        group->box.ExtendByBox(box);
    if (marks & RuleMark::kNoMacro)
        return;
    std::unique_ptr<CMacroPolygon> made =
        CMacro::Make<CMacroPolygon>(connection_, macro, kPolygonAlias, "NM", nameId_, macro, priority, group);
    if (!made)
        return;
    CListNode* placed = polygonMacros_.insertSorted(made.get(), sort_);
    if (placed == made.get())
        made.release(); // the list's now; else an identical macro is listed and the new one goes
    static_cast<CMacro*>(placed)->AttachPending(connection_, pending, std::int32_t(h));
}

void CExpertContoures::AfterFile(bool written)
{
    if (written)
        WritePolygonFiles();
}

void CExpertContoures::WritePolygonFiles()
{
    struct Written {
        std::string path, name;
    };
    std::vector<Written> written;
    for (auto& p : polygons_) {
        std::string path = p->name;
        if (!connection_.GetMelPath(path, 0x4001) || path.empty()) {
            connection_.Log().Log(3, IDS_POLYGON_CANNOT_WRITE, {p->name});
            continue;
        }
        const Written* clash = nullptr;
        for (const Written& w : written)
            if (w.path == path)
                clash = &w;
        if (clash) {
            connection_.Log().Log(3, IDS_POLYGON_SAME_FILE, {path, clash->name, p->name});
            continue;
        }
        written.push_back({path, p->name});
        p->WriteFile(connection_, path);
    }
}

CCtrItem* CExpertContoures::AddItem(std::int32_t marks)
{
    // Items stand in the expert's deque (a few allocations for many items);
    // an item that turns out equal to an old one is taken off its end again.
    try {
        items_.emplace_back();
    } catch (const std::bad_alloc&) {
        mox::sys::NoteShortOfMemory(); // a contour without its item is no whole program
        return nullptr;
    }
    CCtrItem* item = &items_.back();
    std::int32_t v = 0;
    item->flags = std::uint32_t(marks) & (RuleMark::kRelative | RuleMark::kSingle | RuleMark::kByOrder);
    if (connection_.SelectedLong(v, RuleValue::kClosed) && v == 1)
        item->flags |= CCtrItem::kClosed;
    v = 0;
    if (connection_.SelectedLong(v, RuleValue::kIsContour) && v != 0)
        item->flags |= CCtrItem::kContour;
    item->flags |= CCtrItem::kFirst;
    if (com::IDispatch* cad = connection_.CadDoc()) {
        long h = 0;
        CadDoc60Proxy(cad).CoorSysSelectedStore(&h);
        item->hCoorSys = std::int32_t(h);
    }
    item->hEntity = connection_.SelectedHandle();
    item->params.FillContour(connection_, nameId_);
    for (int e = 0; e < 2; ++e) {
        item->readable[e] = connection_.EntityPoint(item->points[e], e ? RuleValue::kEndPoint : RuleValue::kStartPoint,
                                                    item->hCoorSys, item->hEntity);
        const CPoint3D& p = item->points[e];
        if (item->readable[e] && !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            item->readable[e] = false;
    }

    CCtrItem* first = nullptr;
    try {
        first = dupFirst_.try_emplace(KeyOf(*item), item).first->second;
    } catch (const std::bad_alloc&) {
        mox::sys::NoteShortOfMemory();
        if (com::IDispatch* cad = connection_.CadDoc())
            CadDoc60Proxy(cad).CoorSysRemove(long(item->hCoorSys));
        items_.pop_back();
        return nullptr;
    }
    if (first != item) {
        CCtrItem* last = first;
        for (CCtrItem* old = first; old; old = old->nextDup) {
            if (checkDuplicates && old->params.Identical(item->params)) {
                if (com::IDispatch* cad = connection_.CadDoc())
                    CadDoc60Proxy(cad).CoorSysRemove(long(item->hCoorSys));
                items_.pop_back();
                return old;
            }
            last = old;
        }
        // The items of a key stay in the order they were made.
        last->nextDup = item;
    }
    CCtrItem* raw = item;
    raw->id = ++nextId_;

    if (ExtendContour(raw)) {
        if (dumpItems)
            Dump(raw, "EXTENDED");
        JoinContours(raw->contour);
        if (dumpItems)
            Dump(raw, "EXT+JOINED");
    } else {
        contours_.emplace_back();
        CCtrContour& c = contours_.back();
        c.slot = contours_.size() - 1;
        c.items.push_back(raw);
        raw->contour = &c;
        counts_.Append(1);
        Index(c);
        if (dumpItems)
            Dump(raw, "ADDED");
    }
    return raw;
}

std::size_t CExpertContoures::DupHash::operator()(const DupKey& k) const
{
    std::size_t h = 0;
    boost::hash_combine(h, k.entity);
    boost::hash_combine(h, k.coorSys);
    boost::hash_combine(h, k.marks);
    return h;
}

bool CExpertContoures::PointMatches(const CCtrItem& p, bool pEnd, const CCtrItem& q, bool qEnd) const
{
    CPoint3D a, b;
    if (!p.Point(pEnd, a) || !q.Point(qEnd, b))
        return false;
    const CParaValue* pa[3];
    const CParaValue* qa[3];
    p.Params(pEnd, pa);
    q.Params(qEnd, qa);
    const double ac[3] = {a.x, a.y, a.z}, bc[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i) {
        if (pa[i] != qa[i])
            return false;
        if (!pa[i] && !(std::fabs(ac[i] - bc[i]) <= tolerance_))
            return false;
    }
    return true;
}

// --- chaining -------------------------------------------------------------------

void CExpertContoures::SlotCounts::Append(std::int64_t count)
{
    // The new node covers the slots (i - lowbit(i), i]: its own count and the earlier ones it spans.
    const std::size_t i = tree_.size();
    const std::size_t low = i & (~i + 1);
    tree_.push_back(count + Upto(std::ptrdiff_t(i) - 2) - Upto(std::ptrdiff_t(i - low) - 1));
}

void CExpertContoures::SlotCounts::Add(std::size_t slot, std::int64_t delta)
{
    for (std::size_t i = slot + 1; i < tree_.size(); i += i & (~i + 1))
        tree_[i] += delta;
}

std::int64_t CExpertContoures::SlotCounts::Upto(std::ptrdiff_t slot) const
{
    std::int64_t sum = 0;
    for (std::size_t i = std::size_t(slot + 1); i > 0; i -= i & (~i + 1))
        sum += tree_[i];
    return sum;
}

CCtrCell CExpertContoures::CellOf(const CCtrItem& item, bool end, const int offset[3]) const
{
    CPoint3D p;
    item.Point(end, p);
    const CParaValue* pa[3];
    item.Params(end, pa);
    const double c[3] = {p.x, p.y, p.z};
    // Far coordinates share the outermost cells: every point within the tolerance is still a neighbour.
    constexpr double kLimit = 1e18;
    CCtrCell k{};
    for (int i = 0; i < 3; ++i) {
        // A point with a parameter value is found by that value alone.
        if (pa[i])
            k.v[i] = std::int64_t(reinterpret_cast<std::uintptr_t>(pa[i]) | 1);
        else
            k.v[i] = 2 * (std::int64_t(std::clamp(std::floor(c[i] / (2 * tolerance_)), -kLimit, kLimit)) + offset[i]);
    }
    return k;
}

bool CExpertContoures::Extendable(const CCtrContour& c) const
{
    const std::uint32_t f = c.items.front()->flags;
    return c.alive && !(f & (CCtrItem::kClosed | CCtrItem::kSingle));
}

void CExpertContoures::Index(CCtrContour& c)
{
    c.cellCount_ = 0;
    if (!Extendable(c))
        return;
    const int zero[3] = {0, 0, 0};
    CPoint3D unused;
    if (c.items.front()->Point(false, unused))
        c.cells_[c.cellCount_++] = CellOf(*c.items.front(), false, zero);
    if (c.items.back()->Point(true, unused))
        c.cells_[c.cellCount_++] = CellOf(*c.items.back(), true, zero);
    for (int i = 0; i < c.cellCount_; ++i)
        ends_.Add(c.cells_[i], &c);
    for (int i = 0; i < c.cellCount_; ++i)
        for (int a = 0; a < 3; ++a) {
            const std::int64_t v = c.cells_[i].v[a];
            if (v % 2 == 0) { // a grid cell, not a parameter's key
                cellLow_[a] = std::min(cellLow_[a], v);
                cellHigh_[a] = std::max(cellHigh_[a], v);
            }
        }
}

void CExpertContoures::ForgetCellRange()
{
    for (int a = 0; a < 3; ++a) {
        cellLow_[a] = std::numeric_limits<std::int64_t>::max();
        cellHigh_[a] = std::numeric_limits<std::int64_t>::min();
    }
}

void CExpertContoures::Unindex(CCtrContour& c)
{
    for (int i = 0; i < c.cellCount_; ++i)
        ends_.Remove(c.cells_[i], &c);
    c.cellCount_ = 0;
}

void CExpertContoures::CollectNear(const CCtrItem& p, bool pEnd, const CCtrItem& q, bool qEnd,
                                   std::vector<CCtrContour*>& out) const
{
    auto gather = [&](const CCtrItem& item, bool end) {
        CPoint3D pt;
        if (!item.Point(end, pt))
            return;
        const CParaValue* pa[3];
        item.Params(end, pa);
        // The cell is twice the tolerance wide: the neighbour cells hold every
        // point within it; an axis given by a parameter value has one cell.
        const int reach[3] = {pa[0] ? 0 : 1, pa[1] ? 0 : 1, pa[2] ? 0 : 1};
        // The neighbours of the point's own cell are two grid steps apart.
        static constexpr int kZero[3] = {0, 0, 0};
        const CCtrCell own = CellOf(item, end, kZero);
        for (int dx = -reach[0]; dx <= reach[0]; ++dx)
            for (int dy = -reach[1]; dy <= reach[1]; ++dy)
                for (int dz = -reach[2]; dz <= reach[2]; ++dz) {
                    const CCtrCell cell{{own.v[0] + 2 * dx, own.v[1] + 2 * dy, own.v[2] + 2 * dz}};
                    bool outside = false;
                    for (int a = 0; a < 3; ++a)
                        outside |= cell.v[a] % 2 == 0 && (cell.v[a] < cellLow_[a] || cell.v[a] > cellHigh_[a]);
                    if (outside)
                        continue;
                    ends_.ForEach(cell, [&](CCtrContour* c) {
                        if (c->seen_ != search_) {
                            c->seen_ = search_;
                            out.push_back(c);
                        }
                    });
                }
    };
    gather(p, pEnd);
    gather(q, qEnd);
}

std::int64_t CExpertContoures::Budget() const
{
    return searchDepth > 0 ? searchDepth : std::numeric_limits<std::int64_t>::max();
}

int CExpertContoures::Touch(const CCtrContour& a, const CCtrItem& bFirst, const CCtrItem& bLast, bool bSingle) const
{
    const CCtrItem& aFirst = *a.items.front();
    const CCtrItem& aLast = *a.items.back();
    const bool bTurns = bSingle || !(bFirst.flags & CCtrItem::kByOrder);
    if (PointMatches(aLast, true, bFirst, false))
        return 1;
    if (bTurns && PointMatches(aLast, true, bLast, true))
        return 2;
    if ((aFirst.flags & CCtrItem::kByOrder) && a.items.size() > 1)
        return 0;
    if (PointMatches(aFirst, false, bFirst, false))
        return 3;
    if (bTurns && PointMatches(aFirst, false, bLast, true))
        return 4;
    return 0;
}

namespace {
bool NearerTail(const CCtrContour* a, const CCtrContour* b) { return a->slot > b->slot; }
} // namespace

// The walk from the list's tail tries the contours in slot order from the
// last one and stops once it has visited the budget's items; a contour is
// reached when fewer items than the budget stand behind it.
bool CExpertContoures::ExtendContour(CCtrItem* item)
{
    if (searchDepth == 0 || (item->flags & (CCtrItem::kClosed | CCtrItem::kSingle)))
        return false;
    std::vector<CCtrContour*> cands;
    ++search_;
    CollectNear(*item, false, *item, true, cands);
    std::sort(cands.begin(), cands.end(), NearerTail);
    for (CCtrContour* c : cands) {
        const int k = Touch(*c, *item, *item, true);
        if (!k)
            continue;
        if (counts_.Total() - counts_.Upto(std::ptrdiff_t(c->slot)) >= Budget())
            return false;
        Unindex(*c);
        if (k == 2 || k == 4)
            item->flags |= CCtrItem::kSwapped;
        if (k >= 3)
            c->Reverse();
        item->flags &= ~CCtrItem::kFirst;
        c->items.push_back(item);
        item->contour = c;
        counts_.Add(c->slot, 1);
        Index(*c);
        return true;
    }
    return false;
}

// One join at most: the contour that the grown one meets, found as the
// walk from the list's tail would find it, or for a grown contour that
// starts ByOrder, the walk from just before it.
void CExpertContoures::JoinContours(CCtrContour* grown)
{
    if (!grown || !grown->alive)
        return;
    const CCtrItem& gFirst = *grown->items.front();
    const CCtrItem& gLast = *grown->items.back();
    const bool single = grown->items.size() == 1;
    const bool fromBefore = gFirst.flags & CCtrItem::kByOrder;
    std::vector<CCtrContour*> cands;
    ++search_;
    grown->seen_ = search_; // never itself
    CollectNear(gFirst, false, gLast, true, cands);
    std::sort(cands.begin(), cands.end(), NearerTail);
    const std::int64_t before = counts_.Upto(std::ptrdiff_t(grown->slot) - 1);
    for (CCtrContour* t : cands) {
        if (fromBefore && t->slot > grown->slot)
            continue;
        const int k = Touch(*t, gFirst, gLast, single);
        if (!k)
            continue;
        const std::int64_t behind = (fromBefore ? before : counts_.Total()) - counts_.Upto(std::ptrdiff_t(t->slot));
        if (behind >= Budget())
            return;
        Unindex(*t);
        Unindex(*grown);
        if (k == 3 || k == 4)
            t->Reverse();
        if (k == 2 || k == 4)
            grown->Reverse();
        grown->items.front()->flags &= ~CCtrItem::kFirst;
        for (CCtrItem* i : grown->items)
            i->contour = t;
        const std::int64_t moved = std::int64_t(grown->items.size());
        t->items.insert(t->items.end(), grown->items.begin(), grown->items.end());
        counts_.Add(t->slot, moved);
        counts_.Add(grown->slot, -moved);
        std::vector<CCtrItem*>().swap(grown->items);
        grown->alive = false;
        Index(*t);
        return;
    }
}

std::vector<const CCtrContour*> CExpertContoures::Contours() const
{
    std::vector<const CCtrContour*> out;
    for (const CCtrContour& c : contours_)
        if (c.alive)
            out.push_back(&c);
    return out;
}

std::vector<const CCtrItem*> CExpertContoures::Items() const
{
    std::vector<const CCtrItem*> out;
    out.reserve(items_.size());
    for (const CCtrItem& i : items_)
        out.push_back(&i);
    return out;
}

void CExpertContoures::Dump(const CCtrItem* marked, const std::string& title) const
{
    const CRunLog& log = connection_.Log();
    if (!title.empty())
        log.LogText(-1, log.Text(nameId_) + " " + title);
    char buf[200];
    if (items_.size() < 2 || marked == nullptr) {
        auto option = [this](long id) {
            Variant v;
            double d = 0.0;
            return connection_.GetOption(id, v) && v.toDouble(d) == com::S_OK ? d : 0.0;
        };
        std::snprintf(buf, sizeof buf, "CExpertContoures; Epsilon Join:[%f] Splines:[%f]:Ellipses:[%f]", tolerance_,
                      option(5), option(4));
        log.LogText(-1, buf);
        for (const char* legend : {"Flags:", "  S:ingle Item", "  C:losed Item", "  !:Swapped",
                                   "  [:first Item of Contoure", "  ]:last Item of Contoure"})
            log.LogText(-1, legend);
    }
    std::snprintf(buf, sizeof buf, "CExpertContoures; [%d] CCtrItem's:", int(items_.size()));
    log.LogText(-1, buf);
    log.LogText(-1, "  CCtrItem hCoorSys hEntity");
    // A point as X, Y and Z: a coordinate given by a parameter as the
    // parameter's plain text, else the coordinate itself.
    auto pointText = [this](const CCtrItem* it, bool end) {
        CPoint3D p;
        it->Point(end, p);
        const CParaValue* params[3];
        it->Params(end, params);
        const double coords[3] = {p.x, p.y, p.z};
        std::string out;
        for (int a = 0; a < 3; ++a) {
            std::string text;
            if (!params[a] || !ValueText(params[a], connection_, text, false)) {
                char number[64];
                std::snprintf(number, sizeof number, "%-06.1f", coords[a]);
                text = number;
            }
            out += (a == 0 ? "" : " ") + text;
        }
        return out;
    };
    for (const CCtrContour& c : contours_)
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const CCtrItem* it = c.items[i];
            const bool first = i == 0;
            const bool last = i + 1 == c.items.size();
            std::snprintf(buf, sizeof buf, "%c %08x %08x %08x %c%c%c", it == marked ? '*' : ' ', unsigned(it->id),
                          unsigned(it->hCoorSys), unsigned(it->hEntity),
                          (it->flags & CCtrItem::kSingle) ? 'S'
                          : first                         ? '['
                                                          : ' ',
                          (it->flags & CCtrItem::kClosed) ? 'C'
                          : last                          ? ']'
                                                          : ' ',
                          it->Swapped() ? '!' : ' ');
            std::string line = buf;
            if (first || it == marked)
                line += " " + pointText(it, false);
            if (last || it == marked)
                line += " " + pointText(it, true);
            log.LogText(-1, line);
        }
    log.LogText(-1, "");
}

// --- contour section -----------------------------------------------------------

namespace {
struct CtrWriter {
    CMprFile& mpr;
    CDocConnection& connection;
    CPoint3D lastPoint{};
    unsigned axisMarks = 7;
    std::int32_t contour = 0;
    std::int32_t firstElement = 0;
    std::int32_t element = 0;
    const CCtrItem* item = nullptr;
    // The item's parameters of the element ends, looked up once per item.
    const CParaValue* endParams[3] = {nullptr, nullptr, nullptr};

    // Decides one coordinate of the element e without writing it: the value
    // to write (or its text), and the last point's coordinate and the axis
    // marks after it; changed tells whether the coordinate moved. A
    // coordinate given by a contour parameter is the parameter's value when
    // that is a constant, else its expression as it reads (absolute, so the
    // next value on that axis is absolute too). False for a value that is
    // no finite number.
    bool Decide(int axis, double v, const CParaValue* p, CPoint3D& point, unsigned& marks, bool& changed,
                CCtrElement& e, std::string& text) const
    {
        const unsigned bit = 1u << axis;
        const bool relative = !(marks & bit) && (item->flags & CCtrItem::kRelative);
        marks |= bit;
        double* coord = axis == 0 ? &point.x : axis == 1 ? &point.y : &point.z;
        double value = relative ? v - *coord : v;
        // The parameter's expression is read into text; only a coordinate given as such keeps it.
        if (p)
            text.clear();
        if (p && ValueText(p, connection, text, false)) {
            std::int32_t errPos = 0, err = 0, isConst = 0;
            double d = 0.0;
            if (connection.RuleQuery())
                QueryEntitiesProxy(connection.RuleQuery()).ParserCheck(text, &errPos, &err, &d, &isConst);
            if (err == 0 && isConst && std::isfinite(d)) {
                value = relative ? d - *coord : d;
            } else {
                // The machine evaluates the expression; the geometry stands for it here.
                const double at = err == 0 && std::isfinite(d) ? d : v;
                if (!std::isfinite(at))
                    return false;
                changed = at != *coord;
                *coord = at;
                e.texts |= std::uint8_t(bit);
                return true;
            }
        }
        marks &= ~bit;
        double written = 0.0;
        if (!CMprFile::NumberValue(value, mpr.Precision(), written))
            return false;
        if (relative) {
            changed = written != 0;
            *coord += written;
        } else {
            changed = written != *coord;
            *coord = written;
        }
        // A relative value carries the "@" prefix.
        e.value[axis] = value;
        if (relative)
            e.relative |= std::uint8_t(bit);
        return true;
    }
};

bool ReadSegment(CDocConnection& c, const CCtrItem& item, bool next, Variant& v, std::vector<double>& out)
{
    com::IDispatch* cad = c.CadDoc();
    if (!cad)
        return false;
    const short id = short(item.Swapped() ? (next ? RuleValue::kNextSegmentReversed : RuleValue::kFirstSegmentReversed)
                                          : (next ? RuleValue::kNextSegment : RuleValue::kFirstSegment));
    std::int32_t ok = 0;
    if (com::failed(CadDoc60Proxy(cad).GetEntityValue(&v, id, long(item.hCoorSys), long(item.hEntity), &ok)) || !ok)
        return false;
    const std::vector<double>* d = v.deref().doubles();
    if (!d || d->size() < 10)
        return false;
    for (std::size_t i = 0; i < 10; ++i)
        if (!std::isfinite((*d)[i]))
            return false;
    // The zero point works on a copy: the drawing document walks on with the Variant it handed out.
    out.assign(d->begin(), d->end());
    c.ZeroSegment(out.data(), c.Box());
    return true;
}
// The macros whose spans wait for each item, by the item's id (each macro
// once per item, in list order), and the attached references: found once,
// so that resolving an item touches only its own spans, never every span of
// every macro.
class CtrSpanIndex {
public:
    explicit CtrSpanIndex(CNodeList& macros)
    {
        const std::size_t ids = IdsOf(macros);
        last_.assign(ids, nullptr);
        spanStart_.assign(ids + 1, 0);
        // Counted first, then placed.
        for (int pass = 0; pass < 2; ++pass) {
            for (CListNode* n = macros.getHead(); n; n = n->getNext())
                Take(static_cast<CMacroContour*>(n), pass == 0);
            std::fill(last_.begin(), last_.end(), nullptr);
            if (pass == 0) {
                for (std::size_t id = 0; id < ids; ++id)
                    spanStart_[id + 1] += spanStart_[id];
                spanMacros_.resize(spanStart_[ids]);
            }
        }
        // Placing moved each start to the next item's: back by one item.
        for (std::size_t id = ids; id > 0; --id)
            spanStart_[id] = spanStart_[id - 1];
        if (ids)
            spanStart_[0] = 0;
        last_.clear();
        last_.shrink_to_fit();
    }

    // The item wrote the elements first to last of the contour: its spans
    // and the references attached to it name them.
    void Resolve(const CCtrItem& item, std::int32_t contour, std::int32_t first, std::int32_t last)
    {
        if (const auto id = std::size_t(item.id); id + 1 < spanStart_.size())
            for (std::uint32_t k = spanStart_[id]; k < spanStart_[id + 1]; ++k)
                spanMacros_[k]->Resolve(&item, contour, first, last);
        if (auto it = refsOf_.empty() ? refsOf_.end() : refsOf_.find(item.id); it != refsOf_.end())
            for (CCtrAttachRef* ref : it->second)
                if (ref->contour == 0) {
                    ref->contour = contour;
                    ref->element = last;
                }
    }

private:
    static std::size_t IdsOf(CNodeList& macros)
    {
        std::size_t ids = 0;
        for (CListNode* n = macros.getHead(); n; n = n->getNext())
            for (const CCtrSpan& span : static_cast<CMacroContour*>(n)->spans)
                if (span.item)
                    ids = std::max(ids, std::size_t(span.item->id) + 1);
        return ids;
    }
    // One macro's spans: counted (and its references found), or placed.
    void Take(CMacroContour* m, bool counting)
    {
        for (const CCtrSpan& span : m->spans) {
            if (!span.item || last_[std::size_t(span.item->id)] == m)
                continue;
            const std::size_t id = std::size_t(span.item->id);
            last_[id] = m;
            if (counting)
                ++spanStart_[id + 1];
            else
                spanMacros_[spanStart_[id]++] = m;
        }
        if (counting)
            for (CSimpleNode* sub = m->SubItems().getFirst(); sub; sub = sub->getNext())
                if (auto* ref = dynamic_cast<CCtrAttachRef*>(sub); ref && ref->contour == 0)
                    refsOf_[ref->itemId].push_back(ref);
    }

    std::vector<std::uint32_t> spanStart_; // where an item's macros begin in spanMacros_
    std::vector<CMacroContour*> spanMacros_;
    std::vector<CMacroContour*> last_; // while built: the macro that took each item last
    std::unordered_map<std::int32_t, std::vector<CCtrAttachRef*>> refsOf_;
};

// The contour section's elements: decided here, in order, with everything
// they log; their lines are made on worker threads.
class CtrSectionWriter {
public:
    CtrSectionWriter(CMprFile& mpr, CDocConnection& connection, unsigned threads)
        : w{mpr, connection}, mpr_(mpr), section_(mpr, threads)
    {}

    CtrWriter w;
    std::vector<double> seg; // the segment being written

    // The start of a contour at the segment's start; false when a coordinate
    // is no number. Its lines wait for the contour's first element: a
    // contour whose elements are all skipped is not written at all.
    bool BeginContour()
    {
        const CParaValue* params[3];
        w.item->Params(false, params);
        CPoint3D point;
        unsigned marks = 7;
        CCtrElement e;
        e.kind = 'P';
        std::string text[3];
        bool changed = false;
        for (int a = 0; a < 3; ++a)
            if (!w.Decide(a, seg[3 + std::size_t(a)], params[a], point, marks, changed, e, text[a]))
                return false;
        head_ = e;
        for (int a = 0; a < 3; ++a)
            headText_[a] = std::move(text[a]);
        headPending_ = true;
        w.lastPoint = point;
        w.axisMarks = marks;
        w.firstElement = w.element = 0;
        return true;
    }
    // The segment as the next element, unless it is skipped; an arc that a
    // machine would rebuild off the drawn one as several.
    void WriteElement();
    // How far a point of an arc element may be from the drawn arc as a
    // machine rebuilds it (0: not measured).
    double arcTolerance = 0;
    // A contour begun whose head is not written yet.
    bool HeadPending() const { return headPending_; }
    void Flush() { section_.Flush(); }

private:
    // The texts of the coordinates given as such, cleaned for the file where
    // the lines would be written (a change is logged there).
    void AddTexts(std::uint8_t bits, std::string* text)
    {
        for (int a = 0; a < 3; ++a)
            if (bits & (1u << a))
                section_.AddText(mpr_.Cleaned(text[a]));
    }
    void WriteHead()
    {
        headPending_ = false;
        ++w.contour;
        head_.number = w.contour;
        section_.Add() = head_;
        AddTexts(head_.texts, headText_);
    }
    // The coordinates of a point, given as target or by the parameters:
    // false when one is no number or the point does not move.
    bool DecidePoint(const double* target, const CParaValue* const* params, CPoint3D& point, unsigned& marks,
                     CCtrElement& e, std::string* text) const;
    // An arc from before to after of the bulge (in the segment's sense) and
    // the drawn chord dx, dy: its direction, and what its radius comes from.
    void ShapeArc(CCtrElement& e, const CPoint3D& before, const CPoint3D& after, double bulge, double dx,
                  double dy) const;
    // Whether every point of the arc element as written lies within the
    // tolerance of the drawn circle.
    bool KeepsTolerance(const CCtrElement& e, const CPoint3D& before, const CPoint3D& after, const CPoint2D& centre,
                        double radius) const;
    // The drawn circle of the arc segment, when the element is one that is
    // measured: in the X-Y plane, its ends written where they are drawn.
    bool Measurable(const CCtrElement& whole, const CPoint3D& before, const CPoint3D& after, CPoint2D& centre,
                    double& radius) const;
    // The segment as n arcs of equal sweep into pieces_: true when each
    // keeps the tolerance as written.
    bool PlanPieces(int n, const CPoint3D& before, const CPoint2D& centre, double radius);
    // The arc segment as the fewest arcs that keep the tolerance, when the
    // whole one as decided does not; false (nothing written) otherwise.
    bool WriteInPieces(const CPoint3D& before, const CCtrElement& whole, const CPoint3D& after);
    // The next element of the contour, ending at point.
    void Emit(CCtrElement& e, std::string* text, const CPoint3D& point, unsigned marks);

    struct Piece {
        CCtrElement e;
        std::string text[3];
        CPoint3D point;
        unsigned marks = 0;
    };
    std::vector<Piece> pieces_;
    double pieceTurn_ = 1; // 1 counter-clockwise, -1 clockwise in the file's plane

    CMprFile& mpr_;
    CCtrSectionText section_;
    CCtrElement head_;
    std::string headText_[3];
    bool headPending_ = false;
    std::string text_[3]; // an element's coordinates given as texts
};

bool CtrSectionWriter::DecidePoint(const double* target, const CParaValue* const* params, CPoint3D& point,
                                   unsigned& marks, CCtrElement& e, std::string* text) const
{
    bool changed = false;
    for (int a = 0; a < 3; ++a) {
        bool moved = false;
        if (!w.Decide(a, target[a], params[a], point, marks, moved, e, text[a]))
            return false;
        changed |= moved;
    }
    return changed;
}

void CtrSectionWriter::ShapeArc(CCtrElement& e, const CPoint3D& before, const CPoint3D& after, double bulge, double dx,
                                double dy) const
{
    int ds = bulge > 0 ? 1 : 0;
    if (std::fabs(bulge) > 1)
        ds += 2;
    if (std::fabs(seg[0]) < 1e-6 && std::fabs(seg[1]) < 1e-6 && seg[2] < 0)
        ds ^= 1;
    e.kind = 'A';
    e.ds = std::uint8_t(ds);
    e.half = 0.5
             * std::sqrt((after.x - before.x) * (after.x - before.x) + (after.y - before.y) * (after.y - before.y)
                         + (after.z - before.z) * (after.z - before.z));
    e.dx = dx;
    e.dy = dy;
    e.bulge = bulge;
}

bool CtrSectionWriter::KeepsTolerance(const CCtrElement& e, const CPoint3D& before, const CPoint3D& after,
                                      const CPoint2D& centre, double radius) const
{
    double value = 0.0, r = 0.0;
    if (!ArcRadiusValue(BulgeRadius(std::hypot(e.dx, e.dy), e.bulge), e.half, mpr_.Precision(), value, r))
        return false;
    const CArcAsWritten arc{{before.x, before.y}, {after.x, after.y}, r, (e.ds & 1) != 0, (e.ds & 2) != 0};
    return RebuiltArcDeviation(arc, centre, radius) <= arcTolerance;
}

bool CtrSectionWriter::Measurable(const CCtrElement& whole, const CPoint3D& before, const CPoint3D& after,
                                  CPoint2D& centre, double& radius) const
{
    // Only an arc of the drawing's X-Y plane whose ends are written where
    // they are drawn: one whose coordinates the profile gives otherwise is
    // left as it is.
    const CPoint2D start(seg[3], seg[4]), end(seg[7], seg[8]);
    if (!(arcTolerance > 0) || whole.texts || !(std::fabs(seg[0]) < 1e-6 && std::fabs(seg[1]) < 1e-6)
        || std::hypot(before.x - start.x, before.y - start.y) > arcTolerance
        || std::hypot(after.x - end.x, after.y - end.y) > arcTolerance)
        return false;
    const double bulge = std::fabs(seg[6]);
    return BulgeCircle(start, end, (whole.ds & 1) ? bulge : -bulge, centre, radius);
}

bool CtrSectionWriter::PlanPieces(int n, const CPoint3D& before, const CPoint2D& centre, double radius)
{
    const CPoint2D start(seg[3], seg[4]);
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const double sweep = std::copysign(4 * std::atan(std::fabs(seg[6])), pieceTurn_);
    const CParaValue* const none[3] = {nullptr, nullptr, nullptr};
    pieces_.clear();
    CPoint3D point = before;
    unsigned marks = w.axisMarks;
    CPoint2D from = start;
    for (int i = 1; i <= n; ++i) {
        const double f = double(i) / n;
        const double a = a0 + sweep * f;
        const double target[3] = {i == n ? seg[7] : centre.x + radius * std::cos(a),
                                  i == n ? seg[8] : centre.y + radius * std::sin(a),
                                  i == n ? seg[9] : seg[5] + (seg[9] - seg[5]) * f};
        Piece& p = pieces_.emplace_back();
        const CPoint3D last = point;
        if (!DecidePoint(target, i == n ? w.endParams : none, point, marks, p.e, p.text) || p.e.texts)
            return false;
        ShapeArc(p.e, last, point, std::copysign(std::tan(std::fabs(sweep) / (4 * n)), seg[6]), target[0] - from.x,
                 target[1] - from.y);
        if (!KeepsTolerance(p.e, last, point, centre, radius))
            return false;
        p.point = point;
        p.marks = marks;
        from = CPoint2D(target[0], target[1]);
    }
    return true;
}

bool CtrSectionWriter::WriteInPieces(const CPoint3D& before, const CCtrElement& whole, const CPoint3D& after)
{
    CPoint2D centre;
    double radius = 0;
    if (!Measurable(whole, before, after, centre, radius) || KeepsTolerance(whole, before, after, centre, radius))
        return false;
    // n arcs of equal sweep through points of the drawn arc, the fewest
    // that each keep the tolerance as written.
    pieceTurn_ = (whole.ds & 1) ? 1.0 : -1.0;
    static constexpr int kMostPieces = 16;
    for (int n = 2; n <= kMostPieces; ++n) {
        if (!PlanPieces(n, before, centre, radius))
            continue;
        for (Piece& p : pieces_)
            Emit(p.e, p.text, p.point, p.marks);
        return true;
    }
    return false;
}

void CtrSectionWriter::Emit(CCtrElement& e, std::string* text, const CPoint3D& point, unsigned marks)
{
    if (headPending_)
        WriteHead();
    ++w.element;
    e.number = w.element;
    section_.Add() = e;
    AddTexts(e.texts, text);
    w.lastPoint = point;
    w.axisMarks = marks;
}

void CtrSectionWriter::WriteElement()
{
    const CPoint3D before = w.lastPoint;
    // The element decides first whether it is written: a skipped element
    // writes nothing. A segment that does not move is degenerate (a
    // zero-length line, an arc of radius 0): skipped, whether straight or not.
    CPoint3D after = before;
    unsigned marks = w.axisMarks;
    CCtrElement e;
    if (!DecidePoint(&seg[7], w.endParams, after, marks, e, text_))
        return;
    if (seg[6] != 0) {
        ShapeArc(e, before, after, seg[6], seg[7] - seg[3], seg[8] - seg[4]);
        if (WriteInPieces(before, e, after))
            return;
    }
    Emit(e, text_, after, marks);
}

// The elements of one item, and what names them; started tells whether the
// item's chain has begun its contour (an item that writes nothing leaves a
// contour begun for it unbegun).
void WriteItem(CDocConnection& connection, CtrSectionWriter& writer, CtrSpanIndex& spans, CCtrItem& item, bool& started,
               Variant& v)
{
    CtrWriter& w = writer.w;
    if (!ReadSegment(connection, item, false, v, writer.seg)) {
        // A damaged or empty entity: no element, no span, said so.
        connection.Log().Log(2, IDS_CONTOUR_ITEM_EMPTY, {connection.EntityPlace(item.hEntity), long(item.hEntity)});
        return;
    }
    w.item = &item;
    item.Params(true, w.endParams);
    // Every chain starts a contour of its own; it begins at the first item that writes an element.
    if (!started) {
        if (!writer.BeginContour()) {
            connection.Log().Log(2, IDS_CONTOUR_ITEM_EMPTY, {connection.EntityPlace(item.hEntity), long(item.hEntity)});
            return;
        }
        started = true;
    }
    const std::int32_t before = w.element;
    writer.WriteElement();
    while (ReadSegment(connection, item, true, v, writer.seg))
        writer.WriteElement();
    item.elements = w.element - before;
    // Only elements actually written make the item's range.
    if (w.element == before) {
        connection.Log().Log(2, IDS_CONTOUR_ITEM_EMPTY, {connection.EntityPlace(item.hEntity), long(item.hEntity)});
        if (writer.HeadPending())
            started = false;
        return;
    }
    w.firstElement = before + 1;
    spans.Resolve(item, w.contour, w.firstElement, w.element);
}
// How far an arc element may lie from the drawn arc as a machine rebuilds
// it: as far as the elements of a sampled curve may lie from the curve (the
// smaller of the ellipse and spline precisions the profile gives the drawing
// document), so that an arc of the drawing is kept as well as an arc fitted
// to a curve; never below the join tolerance, which the written decimals
// follow.
double ArcTolerance(CDocConnection& c, double join)
{
    double tolerance = 0.01; // the drawing document's own start value
    if (com::IDispatch* cad = c.CadDoc()) {
        double smallest = HUGE_VAL;
        for (long kind : {long(EntityKind::kEllipse), long(EntityKind::kSpline)}) {
            double v = 0;
            if (!com::failed(CadDoc60Proxy(cad).GetVtxPrecision(kind, &v)) && std::isfinite(v) && v != 0)
                smallest = std::fmin(smallest, std::fabs(v));
        }
        if (std::isfinite(smallest))
            tolerance = smallest;
    }
    return std::fmax(tolerance, join);
}
} // namespace

void CExpertContoures::WriteContours(CMprFile& mpr)
{
    // The chains are complete: the indexes that joined them and found equal
    // items go now, so that their memory serves the writing.
    counts_.Clear();
    ends_.Clear();
    dupFirst_.clear();
    dupFirst_.rehash(0);
    mpr.SetUnquoted(true);
    CtrSectionWriter writer(mpr, connection_, writerThreads);
    writer.arcTolerance = ArcTolerance(connection_, tolerance_);
    CtrSpanIndex spans(contourMacros_);
    // One result for every read: the drawing document answers each segment
    // in the storage of the one before.
    Variant v;
    for (CCtrContour& c : contours_) {
        if (!c.alive)
            continue;
        bool started = false;
        for (CCtrItem* item : c.items)
            WriteItem(connection_, writer, spans, *item, started, v);
    }
    writer.Flush();
    mpr.SetUnquoted(false);
}

void CExpertContoures::HandOver(CMacroList& collection)
{
    const CRunLog& log = connection_.Log();
    if (log.Logging("0801"))
        DumpList(contourMacros_.getHead(), "0801:Ctr-Macros", '=');
    for (CListNode* n = contourMacros_.getHead(); n; n = n->getNext()) {
        auto* m = static_cast<CMacroContour*>(n);
        m->JoinSpans();
    }
    if (log.Logging("0802"))
        DumpList(contourMacros_.getHead(), "0802:Ctr-Macros Joined", '=');
    collection.Merge(polygonMacros_);
    collection.Merge(contourMacros_);
}
