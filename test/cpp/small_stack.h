#pragma once

// Runs code on a thread with a small stack, so that anything whose stack use grows with its
// input overflows at once instead of passing on the main thread's generous stack.

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <functional>

namespace zpd_test {

/// Runs `body` to its end on a new thread whose stack is `stack_bytes`, or the system's least
/// thread stack where that is larger (16 KiB on x86-64, 128 KiB on arm64); false when no such
/// thread could be made.
inline bool run_on_small_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  const long least = ::sysconf(_SC_THREAD_STACK_MIN);
  if (least > 0) stack_bytes = std::max(stack_bytes, static_cast<std::size_t>(least));
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attributes, stack_bytes) == 0;
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ok = ok &&
       pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attributes);
  return ok && pthread_join(thread, nullptr) == 0;
}

}  // namespace zpd_test
