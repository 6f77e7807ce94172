#pragma once
// Whatever crosses a module boundary as a 32-bit handle (items, entities,
// records, keys, ids of live objects, ...) is a number from a table of the
// owning module. 0 is never handed out, and a number that names nothing
// (removed, made up, or from another table) gives null instead of reaching a
// freed object.
//
// How numbers are handed out is the table's policy:
// - NewHandles (the default): numbers are never reused while the table lives
//   (until the 32-bit counter wraps), so a stale handle names nothing.
// - ModuleWideHandles<Tag>: as NewHandles, with one counter for every table
//   of the same Tag in the module, so that a handle of one table never names
//   an object of another (the items of several tree controls).
// - ReusedHandles: small ids; a freed number is handed out again. The new
//   number is the one after the first run of consecutive numbers, counting
//   from the lowest one taken (1 in an empty table; a gap below the lowest
//   number is not filled). The table keeps its objects in ascending order.
// - PagedNewHandles: as NewHandles, for a table of very many objects that
//   come and go in runs (the entities of a drawing): the objects stand in
//   pages of consecutive numbers, a pointer each, instead of a hash node each.

#include <array>
#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace mox {

using Handle32 = std::uint32_t;

struct NewHandles {
    static constexpr bool kOrdered = false;
    static constexpr bool kPaged = false;

    template <class Map>
    Handle32 next(const Map& taken)
    {
        do {
            ++counter_;
        } while (counter_ == 0 || taken.count(counter_) != 0);
        return counter_;
    }

private:
    Handle32 counter_ = 0;
};

template <class Tag>
struct ModuleWideHandles {
    static constexpr bool kOrdered = false;
    static constexpr bool kPaged = false;

    template <class Map>
    static Handle32 next(const Map& taken)
    {
        static std::atomic<Handle32> counter{0};
        Handle32 h;
        do {
            h = ++counter;
        } while (h == 0 || taken.count(h) != 0);
        return h;
    }
};

struct ReusedHandles {
    static constexpr bool kOrdered = true;
    static constexpr bool kPaged = false;

    template <class Map>
    static Handle32 next(const Map& taken)
    {
        auto it = taken.begin();
        if (it == taken.end())
            return 1;
        for (auto following = std::next(it); following != taken.end() && following->first == it->first + 1; ++following)
            it = following;
        return it->first + 1;
    }
};

struct PagedNewHandles : NewHandles {
    static constexpr bool kPaged = true;
};

// The objects of a PagedNewHandles table: numbers handed out one after the
// other fill pages of 1024 numbers; a page goes when its last number is
// removed. Offers what the table asks of its map.
template <class T>
class PagedHandleMap {
public:
    std::size_t count(Handle32 handle) const
    {
        const Page* p = page(handle);
        return p && p->used.test(handle & kMask) ? 1 : 0;
    }

    T* get(Handle32 handle) const
    {
        const Page* p = page(handle);
        return p && p->used.test(handle & kMask) ? p->objects[handle & kMask] : nullptr;
    }

    // As a map's emplace: a number taken already keeps its object.
    void emplace(Handle32 handle, T* object)
    {
        std::unique_ptr<Page>& p = pages_[handle >> kBits];
        if (!p)
            p = std::make_unique<Page>();
        if (p->used.test(handle & kMask))
            return;
        p->used.set(handle & kMask);
        p->objects[handle & kMask] = object;
        ++p->count;
        ++size_;
    }

    std::size_t erase(Handle32 handle)
    {
        auto it = pages_.find(handle >> kBits);
        if (it == pages_.end() || !it->second->used.test(handle & kMask))
            return 0;
        Page& p = *it->second;
        p.used.reset(handle & kMask);
        p.objects[handle & kMask] = nullptr;
        --size_;
        if (--p.count == 0)
            pages_.erase(it);
        return 1;
    }

    std::size_t size() const { return size_; }
    void clear()
    {
        pages_.clear();
        size_ = 0;
    }

    template <class F>
    void visit(F&& f) const
    {
        for (const auto& [number, p] : pages_)
            for (Handle32 i = 0; i < kPageSize; ++i)
                if (p->used.test(i))
                    f(Handle32((number << kBits) | i), p->objects[i]);
    }

private:
    static constexpr unsigned kBits = 10;
    static constexpr Handle32 kPageSize = Handle32(1) << kBits;
    static constexpr Handle32 kMask = kPageSize - 1;
    struct Page {
        std::array<T*, kPageSize> objects{};
        std::bitset<kPageSize> used;
        std::uint32_t count = 0;
    };

    const Page* page(Handle32 handle) const
    {
        auto it = pages_.find(handle >> kBits);
        return it == pages_.end() ? nullptr : it->second.get();
    }

    std::unordered_map<Handle32, std::unique_ptr<Page>> pages_;
    std::size_t size_ = 0;
};

template <class T, class Policy = NewHandles>
class HandleTable {
public:
    // Registers an object and returns its new handle (never 0).
    Handle32 add(T* object)
    {
        const Handle32 handle = policy_.next(objects_);
        objects_.emplace(handle, object);
        return handle;
    }

    // The object a handle names, or null for 0, a removed or a foreign handle.
    T* get(Handle32 handle) const
    {
        if constexpr (Policy::kPaged) {
            return objects_.get(handle);
        } else {
            auto it = objects_.find(handle);
            return it == objects_.end() ? nullptr : it->second;
        }
    }

    bool contains(Handle32 handle) const { return objects_.count(handle) != 0; }

    // The handle of a registered object, or 0.
    Handle32 find(const T* object) const
    {
        if constexpr (Policy::kPaged) {
            Handle32 found = 0;
            objects_.visit([&](Handle32 h, T* o) {
                if (!found && o == object)
                    found = h;
            });
            return found;
        } else {
            for (const auto& [h, o] : objects_)
                if (o == object)
                    return h;
            return 0;
        }
    }

    // Forgets the handle; true when it named something.
    bool remove(Handle32 handle) { return objects_.erase(handle) != 0; }

    std::size_t size() const { return objects_.size(); }
    void clear() { objects_.clear(); }

    // Visits every (handle, object); in ascending handle order for
    // ReusedHandles. The table must not change during the visit.
    template <class F>
    void forEach(F&& f) const
    {
        if constexpr (Policy::kPaged) {
            objects_.visit(f);
        } else {
            for (const auto& [h, o] : objects_)
                f(h, o);
        }
    }

private:
    using Map = std::conditional_t<
        Policy::kPaged, PagedHandleMap<T>,
        std::conditional_t<Policy::kOrdered, std::map<Handle32, T*>, std::unordered_map<Handle32, T*>>>;
    Map objects_;
    [[no_unique_address]] Policy policy_;
};

} // namespace mox
