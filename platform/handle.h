#pragma once
// One owning type for the host's handles: files (win::HANDLE) and network connections.
//
// An Owned value closes what it holds when it goes, and can be moved but not copied, so
// every handle has exactly one owner. "None" is one value per kind (INVALID_HANDLE_VALUE for
// files, -1 for connections), never 0 and never an encoded descriptor.
#include "platform/win.h"

#include <utility>

namespace host {

// `Kind` names the raw value (`Value`), its "none" (`None()`) and how it is closed
// (`Close(value)`, true when the close succeeded).
template <typename Kind> class Owned {
  public:
    using Value = typename Kind::Value;

    Owned() = default;
    explicit Owned(Value value) : value_(value) {}
    Owned(Owned&& other) noexcept : value_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    Value get() const { return value_; }
    explicit operator bool() const { return value_ != Kind::None(); }

    // Gives up ownership without closing.
    Value release() { return std::exchange(value_, Kind::None()); }
    // Closes what is held (if anything) and holds `value` instead.
    void reset(Value value = Kind::None()) {
        Value old = std::exchange(value_, value);
        if (old != Kind::None()) Kind::Close(old);
    }
    // Closes what is held and says whether the close succeeded (true when nothing was
    // held). For writers, where a failed close can mean lost data.
    bool close() {
        Value old = release();
        return old == Kind::None() || Kind::Close(old);
    }

  private:
    Value value_ = Kind::None();
};

struct FileHandleKind {
    using Value = win::HANDLE;
    static Value None() { return win::INVALID_HANDLE_VALUE; }
    static bool Close(Value value) { return win::CloseHandle(value) != 0; }
};

// An open file of the win:: calls.
using Handle = Owned<FileHandleKind>;

} // namespace host
