// A step that runs when the scope holding it ends, by return or by an exception: a flag put back, a
// paint ended, a canvas unlocked. Made from a lambda, which names what it uses:
//   TScopeGuard done{[&] { FFilling = false; }};
#pragma once

#include <utility>

#pragma GCC visibility push(default)

namespace tavrin {

template <class F> class TScopeGuard {
public:
    explicit TScopeGuard(F step) : FStep(std::move(step)) {}
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;
    ~TScopeGuard() { FStep(); }

private:
    F FStep;
};

} // namespace tavrin

#pragma GCC visibility pop
