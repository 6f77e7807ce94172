#pragma once
// The storage of an automation value: one of a fixed list of types, the first
// of which is the empty state (std::monostate).
//
// It behaves as std::variant over the same types does for what Variant uses
// (index, a typed look-up, emplacing, copy, move, comparison, visiting), but
// copies, moves and destroys a value of a trivially copyable type (numbers,
// booleans, by-reference pointers, the empty state) by copying its bytes,
// without a jump through a table: automation calls build, move and drop
// several values per call, millions of times in a large conversion. Texts,
// arrays and interface pointers are copied, moved and destroyed as themselves.
// A moved-from value keeps its type, holding the moved-from object, as with
// std::variant.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace mox::com {

template <class... Ts>
class VariantStorage {
    template <class T, class... Us>
    struct IndexOf;
    template <class T, class... Us>
    struct IndexOf<T, T, Us...> {
        static constexpr std::uint8_t value = 0;
    };
    template <class T, class U, class... Us>
    struct IndexOf<T, U, Us...> {
        static constexpr std::uint8_t value = 1 + IndexOf<T, Us...>::value;
    };

    template <std::size_t I>
    using TypeAt = std::tuple_element_t<I, std::tuple<Ts...>>;

    static constexpr std::size_t kSize = std::max({sizeof(Ts)...});
    // The bytes of the largest trivially copyable alternative: what a copy of
    // such a value copies (no more, so that a copy right after the value was
    // stored reads back just what was stored).
    static constexpr std::size_t kPlainSize = std::max({(std::is_trivially_copyable_v<Ts> ? sizeof(Ts) : std::size_t(0))...});
    static constexpr std::size_t kAlign = std::max({alignof(Ts)...});
    // Bit i: alternative i needs its own copy, move or destruction.
    static constexpr std::uint32_t kOwning = [] {
        std::uint32_t bits = 0;
        std::uint32_t bit = 1;
        ((bits |= std::is_trivially_copyable_v<Ts> ? 0u : bit, bit <<= 1), ...);
        return bits;
    }();

public:
    static_assert(sizeof...(Ts) <= 32, "at most 32 alternatives");
    static_assert(std::is_same_v<TypeAt<0>, std::monostate>, "the first alternative is the empty state");

    template <class T>
    static constexpr bool isAlternative = (std::is_same_v<T, Ts> || ...);
    template <class T>
    static constexpr std::uint8_t indexOf = IndexOf<T, Ts...>::value;

    VariantStorage() noexcept {}
    template <class T>
    requires isAlternative<std::decay_t<T>> VariantStorage(T&& value)
    {
        construct<std::decay_t<T>>(std::forward<T>(value));
    }
    VariantStorage(const VariantStorage& o) { copyFrom(o); }
    VariantStorage(VariantStorage&& o) noexcept { moveFrom(o); }
    ~VariantStorage() { destroy(); }

    VariantStorage& operator=(const VariantStorage& o)
    {
        if (this == &o)
            return *this;
        if (!owning(o.index_)) {
            destroy();
            std::memcpy(buf_, o.buf_, kPlainSize);
            index_ = o.index_;
            return *this;
        }
        // Copied first: a copy that throws leaves this value as it was.
        VariantStorage copy(o);
        destroy();
        moveFrom(copy);
        return *this;
    }
    VariantStorage& operator=(VariantStorage&& o) noexcept
    {
        if (this != &o) {
            destroy();
            moveFrom(o);
        }
        return *this;
    }

    std::size_t index() const noexcept { return index_; }

    template <class T>
    T* getIf() noexcept
    {
        return index_ == indexOf<T> ? std::launder(reinterpret_cast<T*>(buf_)) : nullptr;
    }
    template <class T>
    const T* getIf() const noexcept
    {
        return index_ == indexOf<T> ? std::launder(reinterpret_cast<const T*>(buf_)) : nullptr;
    }

    // Destroys the value held, then makes a T from args; the empty state if
    // that throws.
    template <class T, class... A>
    void emplace(A&&... args)
    {
        destroy();
        construct<T>(std::forward<A>(args)...);
    }

    void reset() noexcept { destroy(); }

    // Calls f with the value held (const T&), as std::visit does.
    template <class F>
    decltype(auto) visit(F&& f) const
    {
        return visitFrom<0>(f);
    }

    friend bool operator==(const VariantStorage& a, const VariantStorage& b)
    {
        if (a.index_ != b.index_)
            return false;
        return a.visit([&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return x == *b.template getIf<T>();
        });
    }

private:
    static bool owning(std::uint8_t index) noexcept { return (kOwning >> index) & 1u; }

    template <class T, class... A>
    void construct(A&&... args)
    {
        if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) < kPlainSize) {
            // Stored as one whole word: a copy then reads back the word as it
            // was stored, not a short store inside a longer load.
            const T value(std::forward<A>(args)...);
            unsigned char word[kPlainSize] = {};
            std::memcpy(word, &value, sizeof(T));
            std::memcpy(buf_, word, kPlainSize);
        } else {
            ::new (static_cast<void*>(buf_)) T(std::forward<A>(args)...);
        }
        index_ = indexOf<T>;
    }

    template <std::size_t I, class F>
    decltype(auto) visitFrom(F& f) const
    {
        if constexpr (I + 1 < sizeof...(Ts)) {
            if (index_ != I)
                return visitFrom<I + 1>(f);
        }
        return f(*getIf<TypeAt<I>>());
    }

    // The owning alternatives' own operations, by index.
    template <std::size_t I = 0>
    void destroyOwning() noexcept
    {
        if constexpr (I < sizeof...(Ts)) {
            if constexpr (!std::is_trivially_copyable_v<TypeAt<I>>) {
                if (index_ == I) {
                    std::launder(reinterpret_cast<TypeAt<I>*>(buf_))->~TypeAt<I>();
                    return;
                }
            }
            destroyOwning<I + 1>();
        }
    }
    template <std::size_t I = 0>
    void copyOwning(const VariantStorage& o)
    {
        if constexpr (I < sizeof...(Ts)) {
            if constexpr (!std::is_trivially_copyable_v<TypeAt<I>>) {
                if (o.index_ == I) {
                    construct<TypeAt<I>>(*o.template getIf<TypeAt<I>>());
                    return;
                }
            }
            copyOwning<I + 1>(o);
        }
    }
    template <std::size_t I = 0>
    void moveOwning(VariantStorage& o) noexcept
    {
        if constexpr (I < sizeof...(Ts)) {
            if constexpr (!std::is_trivially_copyable_v<TypeAt<I>>) {
                static_assert(std::is_nothrow_move_constructible_v<TypeAt<I>>);
                if (o.index_ == I) {
                    construct<TypeAt<I>>(std::move(*o.template getIf<TypeAt<I>>()));
                    return;
                }
            }
            moveOwning<I + 1>(o);
        }
    }

    // The plain values' paths are small enough to be inlined where a value
    // is made, moved or dropped; texts, arrays and interfaces take a call.
    void destroy() noexcept
    {
        if (owning(index_))
            destroyOwned();
        index_ = 0;
    }
    void copyFrom(const VariantStorage& o)
    {
        if (!owning(o.index_)) {
            std::memcpy(buf_, o.buf_, kPlainSize);
            index_ = o.index_;
        } else {
            copyOwned(o);
        }
    }
    void moveFrom(VariantStorage& o) noexcept
    {
        if (!owning(o.index_)) {
            std::memcpy(buf_, o.buf_, kPlainSize);
            index_ = o.index_;
        } else {
            moveOwned(o);
        }
    }
    [[gnu::noinline]] void destroyOwned() noexcept { destroyOwning(); }
    [[gnu::noinline]] void copyOwned(const VariantStorage& o) { copyOwning(o); }
    [[gnu::noinline]] void moveOwned(VariantStorage& o) noexcept { moveOwning(o); }

    alignas(kAlign) unsigned char buf_[kSize];
    std::uint8_t index_ = 0;
};

} // namespace mox::com
