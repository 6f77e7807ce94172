#pragma once
// Whatever crosses a module boundary as a 32-bit handle (items, entities,
// records, keys, ...) is a number from a table of the owning module. Numbers
// are never reused while the table lives (until the 32-bit counter wraps), so a
// stale handle names nothing and is refused instead of reaching a freed object.

#include <cstdint>
#include <unordered_map>

namespace mox {

using Handle32 = std::uint32_t;

template <class T>
class HandleTable {
public:
    // Registers an object and returns its new handle (never 0).
    Handle32 add(T* object)
    {
        do {
            ++next_;
        } while (next_ == 0 || objects_.count(next_) != 0);
        objects_.emplace(next_, object);
        return next_;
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

    template <class F>
    void forEach(F&& f) const
    {
        for (const auto& [h, o] : objects_)
            f(h, o);
    }

private:
    std::unordered_map<Handle32, T*> objects_;
    Handle32 next_ = 0;
};

} // namespace mox
