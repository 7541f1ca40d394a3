#pragma once

// The sanitizer a test binary is built with, for the few cases whose subject the tool itself
// takes over (its own allocator, its own signal delivery): clang names it by __has_feature, gcc
// by a macro of its own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define ENGINE_TEST_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ENGINE_TEST_ASAN)
#define ENGINE_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(ENGINE_TEST_TSAN)
#define ENGINE_TEST_TSAN 1
#endif

#if defined(ENGINE_TEST_TSAN)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
