// Reinterpreting bits: the one helper the renderer uses to read a value's bits as another
// type of the same size, scalar or vector.
#pragma once

// The bits of from read as a To of the same size, as std::bit_cast does. The compiler's
// builtin, because the web build's standard library (Emscripten's libc++ 13) has no
// std::bit_cast.
template <class To, class From> constexpr To BIT_CAST(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
