// Marks the few tiny functions of the hot path that must not stay calls:
// the compiler's size heuristics would otherwise keep them out of line,
// which loses the constant lengths of the texts they are given.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define KORVELT_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define KORVELT_ALWAYS_INLINE __forceinline
#else
#define KORVELT_ALWAYS_INLINE inline
#endif
