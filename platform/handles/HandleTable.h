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

#include <atomic>
#include <cstdint>
#include <iterator>
#include <map>
#include <type_traits>
#include <unordered_map>

namespace mox {

using Handle32 = std::uint32_t;

struct NewHandles {
    static constexpr bool kOrdered = false;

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
        auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : it->second;
    }

    bool contains(Handle32 handle) const { return objects_.count(handle) != 0; }

    // The handle of a registered object, or 0.
    Handle32 find(const T* object) const
    {
        for (const auto& [h, o] : objects_)
            if (o == object)
                return h;
        return 0;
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
        for (const auto& [h, o] : objects_)
            f(h, o);
    }

private:
    using Map = std::conditional_t<Policy::kOrdered, std::map<Handle32, T*>, std::unordered_map<Handle32, T*>>;
    Map objects_;
    [[no_unique_address]] Policy policy_;
};

} // namespace mox
