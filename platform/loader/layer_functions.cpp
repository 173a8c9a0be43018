// SPDX-License-Identifier: MIT
// Each function of the layer's public header, forwarding to the layer's own, which is looked
// up (and the layer loaded) on its first call.  Without the layer a function does nothing
// and returns zero, null or FALSE, the failure value of nearly every one of them.  Each
// function keeps what it found in an atomic of its own (no guarded statics, no C++ library).
#include <atomic>
#include <cstdarg>

#include "layer_loader.h"
#include "quorvel_platform.h"

namespace {

template <typename Result>
Result nothing() {
  return Result();
}

template <>
void nothing<void>() {}

// The layer's function of that name, looked up on the first call only.
template <typename Function>
Function found(std::atomic<Function> &cache, const char *name) {
  Function f = cache.load(std::memory_order_acquire);
  if (!f) {
    f = reinterpret_cast<Function>(qpl::layerFunction(name));
    cache.store(f, std::memory_order_release);
  }
  return f;
}

}  // namespace

#define QPL_LAYER_FUNCTION(Result, name, parameters, arguments)                              \
  extern "C" Result name parameters {                                                       \
    using Function = Result(*) parameters;                                                  \
    static std::atomic<Function> cache{nullptr};                                            \
    const Function function = found(cache, #name);                                          \
    if (!function) return nothing<Result>();                                                \
    return function arguments;                                                              \
  }
#include "layer_functions.inc"

// wsprintfA takes a variable list, which cannot be handed on as it stands.  Its conversions
// all take one integer or pointer each (it has no floating point and no '*' widths), so the
// list is read as that many word-sized values and passed on as fixed arguments.
extern "C" int wsprintfA(LPSTR out, LPCSTR format, ...) {
  using Function = int (*)(LPSTR, LPCSTR, ...);
  static std::atomic<Function> cache{nullptr};
  const Function function = found(cache, "wsprintfA");
  if (!function || !format) return function ? function(out, format) : 0;
  constexpr int kMostArguments = 16;
  int count = 0;
  for (const char *p = format; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    if (++count > kMostArguments) return 0;
  }
  void *a[kMostArguments] = {};
  va_list list;
  va_start(list, format);
  for (int i = 0; i < count; ++i) a[i] = va_arg(list, void *);
  va_end(list);
  return function(out, format, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                  a[11], a[12], a[13], a[14], a[15]);
}
