// Swaps a program-wide value (the layer class, the program folder, a clock) for the
// lifetime of a scope and puts the old value back however the scope ends. Tests use
// it where a unit still reads a program-wide module; new units take their
// collaborators through their constructors and need no swap.
//
//     TScopedGlobal layerClass(DataAccessLayerClass, RecordingLayerFactory());
#pragma once

#include <utility>

namespace sirko::testing {

template <class T> class TScopedGlobal {
public:
    TScopedGlobal(T& target, T value)
        : target_(target), saved_(std::exchange(target, std::move(value))) {}
    // Keeps the current value and restores it at the end of the scope.
    explicit TScopedGlobal(T& target) : target_(target), saved_(target) {}
    ~TScopedGlobal() { target_ = std::move(saved_); }

    TScopedGlobal(const TScopedGlobal&) = delete;
    TScopedGlobal& operator=(const TScopedGlobal&) = delete;

    const T& Saved() const { return saved_; }

private:
    T& target_;
    T saved_;
};

} // namespace sirko::testing
