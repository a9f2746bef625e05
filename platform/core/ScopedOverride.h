#pragma once
// The seams between the program and the operating system: for each kind of
// backend (the registry, the process starter, ...) the program asks for the
// one in use, which is the system's own unless a test has put a double in
// its place for a while.

#include <utility>

namespace kw {

template <class Backend>
class ScopedOverride;

template <class Backend>
class Seam {
public:
    // The double of the innermost live ScopedOverride, else `system()`, which
    // is only called when no double stands in (it may build the system's
    // backend on first use).
    static Backend& Current(Backend& (*system)())
    {
        return replacement_ ? *replacement_ : system();
    }

private:
    friend class ScopedOverride<Backend>;
    static inline Backend* replacement_ = nullptr;
};

// While alive, Seam<Backend>::Current is `replacement`. Overrides nest: the
// one made last wins, and each puts back what it found.
template <class Backend>
class [[nodiscard]] ScopedOverride {
public:
    explicit ScopedOverride(Backend& replacement)
        : previous_(std::exchange(Seam<Backend>::replacement_, &replacement)) {}
    ~ScopedOverride() { Seam<Backend>::replacement_ = previous_; }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    Backend* previous_;
};

} // namespace kw
