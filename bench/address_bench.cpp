// SPDX-License-Identifier: MIT
// Customer barcode data from a typical address, against yubar00 on the data it gives.
//
// BM_AddressDataRatio times both side by side in one run, in alternating batches: the
// counter "ratio" is the conversion's time over yubar00's (goal: at most 2), and
// "allocations" the heap allocations that the conversions made (goal: none).  The other
// benchmarks give each form on its own.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "quorvel.h"

// Every heap allocation of the program goes through these, so that the benchmark can count
// them while the conversion runs.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *__libc_memalign(size_t, size_t);

namespace {
std::atomic<long> allocations{0};
}  // namespace

extern "C" void *malloc(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void *realloc(void *block, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
extern "C" void *memalign(size_t alignment, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void **block, size_t alignment, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  *block = __libc_memalign(alignment, size);
  return *block ? 0 : ENOMEM;
}
extern "C" void *aligned_alloc(size_t alignment, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}

namespace {

const char kPostal[] = "263-0023";
const char kPartB[] = "3丁目30-8 郵便ビル403号";
const char kFullAddress[] = "千葉県千葉市稲毛区緑町3丁目30-8 郵便ビル403号";
const char kTown[] = "緑町";
const char kData[] = "26300233-30-8-403";
// The same texts in code page 932.
const char kPartBAnsi[] = "3\x92\x9A\x96\xDA" "30-8 \x97\x58\x95\xD6\x83\x72\x83\x8B" "403\x8D\x86";

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_AddressDataRatio(benchmark::State &state) {
  constexpr int kBatch = 512;
  char data[QUORVEL_ADDRESS_DATA_SIZE];
  char code[23];
  double conversionTime = 0, codeTime = 0;
  long conversionAllocations = 0;
  for (auto _ : state) {
    const long before = allocations.load();
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) {
      benchmark::DoNotOptimize(yubardata01u(kPostal, kPartB, data, sizeof data));
      benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    conversionAllocations += allocations.load() - before;
    for (int k = 0; k < kBatch; ++k) {
      std::memset(code, ' ', 22);
      code[22] = '\0';
      benchmark::DoNotOptimize(yubar00(data, code));
      benchmark::ClobberMemory();
    }
    const auto t2 = std::chrono::steady_clock::now();
    conversionTime += seconds(t0, t1);
    codeTime += seconds(t1, t2);
  }
  if (std::strcmp(data, kData) != 0) state.SkipWithError("unexpected data");
  const double calls = static_cast<double>(state.iterations()) * kBatch;
  state.counters["conversion_ns"] = conversionTime / calls * 1e9;
  state.counters["yubar00_ns"] = codeTime / calls * 1e9;
  state.counters["ratio"] = codeTime > 0 ? conversionTime / codeTime : 0;
  state.counters["allocations"] = static_cast<double>(conversionAllocations);
}
BENCHMARK(BM_AddressDataRatio)->Unit(benchmark::kMicrosecond);

void BM_Yubar00(benchmark::State &state) {
  char code[23];
  for (auto _ : state) {
    std::memset(code, ' ', 22);
    code[22] = '\0';
    benchmark::DoNotOptimize(yubar00(kData, code));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Yubar00);

// One form of the conversion on its own, checked against the data it must give.
template <typename Convert>
void convertEach(benchmark::State &state, Convert convert) {
  char data[QUORVEL_ADDRESS_DATA_SIZE];
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(data));
    benchmark::ClobberMemory();
  }
  if (std::strcmp(data, kData) != 0) state.SkipWithError("unexpected data");
}

void BM_AddressDataPartB(benchmark::State &state) {
  convertEach(state, [](char *data) { return yubardata01u(kPostal, kPartB, data, QUORVEL_ADDRESS_DATA_SIZE); });
}
BENCHMARK(BM_AddressDataPartB);

void BM_AddressDataPartBCodePage932(benchmark::State &state) {
  convertEach(state, [](char *data) { return yubardata01(kPostal, kPartBAnsi, data, QUORVEL_ADDRESS_DATA_SIZE); });
}
BENCHMARK(BM_AddressDataPartBCodePage932);

void BM_AddressDataFullAddress(benchmark::State &state) {
  convertEach(state, [](char *data) {
    return yubardata02u(kPostal, kFullAddress, kTown, data, QUORVEL_ADDRESS_DATA_SIZE);
  });
}
BENCHMARK(BM_AddressDataFullAddress);

}  // namespace

BENCHMARK_MAIN();
