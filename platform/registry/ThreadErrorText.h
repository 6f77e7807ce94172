#pragma once
// ThreadErrorText: the last error text of a thread, kept in a fixed buffer
// (longer texts are cut). It is trivially destructible on purpose: a
// thread_local with a destructor is registered with the C++ run time, which
// then keeps the module holding this copy of the library loaded (dlclose does
// nothing) until the thread ends, so a module once called on the main thread
// could never be unloaded again.

#include <cstddef>
#include <cstring>
#include <string>

namespace mox::reg {

class ThreadErrorText {
public:
    ThreadErrorText& operator=(const std::string& text)
    {
        size_ = text.size() < sizeof(text_) ? text.size() : sizeof(text_);
        std::memcpy(text_, text.data(), size_);
        return *this;
    }
    void clear() { size_ = 0; }
    operator std::string() const { return std::string(text_, size_); }

private:
    char text_[4096];
    std::size_t size_;
};

} // namespace mox::reg
