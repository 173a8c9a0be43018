// SPDX-License-Identifier: MIT
// Barcode speed: the code string, building each picture in memory (and into a caller's
// buffer), writing the files against a plain write of the same bytes, and zint's in-memory
// encode of the same symbols.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "barcode/barcode_images.h"
#include "barcode/mono_bitmap.h"
#include "quorvel.h"
#include "quorvel_platform.h"

namespace {

const char kAddress[] = "2630023-3-1-1";
const char kDigits[] = "490123456789";

// The files go to QUORVEL_BENCH_DIR (default /tmp); a tmpfs folder such as /dev/shm
// takes the disk out of the comparison and leaves the file system calls.
std::string outputFile(const char *name) {
  const char *dir = std::getenv("QUORVEL_BENCH_DIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/quorvel-bench-" + name + ".bmp";
}

void BM_Yubar00CodeString(benchmark::State &state) {
  char code[23];
  for (auto _ : state) {
    std::memset(code, ' ', 22);
    code[22] = '\0';
    benchmark::DoNotOptimize(yubar00(kAddress, code));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Yubar00CodeString);

void BM_CustomerImageInMemory(benchmark::State &state) {
  for (auto _ : state) {
    quorvel::MonoBitmap *image = nullptr;
    benchmark::DoNotOptimize(quorvel::customerBarcodeImage(kAddress, &image));
    benchmark::DoNotOptimize(image->bytes);
    quorvel::monoBitmapRelease(image);
  }
}
BENCHMARK(BM_CustomerImageInMemory);

void BM_Ean13ImageInMemory(benchmark::State &state) {
  const int moduleWidth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    quorvel::MonoBitmap *image = nullptr;
    benchmark::DoNotOptimize(quorvel::ean13Image(kDigits, moduleWidth, 60, 5, &image));
    benchmark::DoNotOptimize(image->bytes);
    quorvel::monoBitmapRelease(image);
  }
}
BENCHMARK(BM_Ean13ImageInMemory)->ArgName("moduleWidth")->Arg(1)->Arg(2);

// The exported calls that hand the picture to the caller: the file's bytes into a buffer.
void BM_Yubar02IntoBuffer(benchmark::State &state) {
  unsigned char picture[1070];
  for (auto _ : state) {
    benchmark::DoNotOptimize(yubar02(kAddress, picture, sizeof picture));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Yubar02IntoBuffer);

void BM_Barcode02IntoBuffer(benchmark::State &state) {
  const int moduleWidth = static_cast<int>(state.range(0));
  unsigned char picture[6206];
  for (auto _ : state) {
    benchmark::DoNotOptimize(barcode02(kDigits, moduleWidth, 60, 5, picture, sizeof picture));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Barcode02IntoBuffer)->ArgName("moduleWidth")->Arg(1)->Arg(2);

// zint builds its symbol and raster for each call, as the functions above do.
void zintEncode(benchmark::State &state, int symbology, const char *data) {
  for (auto _ : state) {
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->show_hrt = 0;
    const int error = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char *>(data),
                                                 static_cast<int>(std::strlen(data)), 0);
    if (error >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
    benchmark::DoNotOptimize(symbol->bitmap);
    ZBarcode_Delete(symbol);
  }
}

void BM_ZintJapanPostInMemory(benchmark::State &state) { zintEncode(state, BARCODE_JAPANPOST, kAddress); }
BENCHMARK(BM_ZintJapanPostInMemory);

void BM_ZintEan13InMemory(benchmark::State &state) { zintEncode(state, BARCODE_EANX, kDigits); }
BENCHMARK(BM_ZintEan13InMemory);

// The floor for the file writers: the same bytes written to the same path.
void plainWrite(benchmark::State &state, const std::vector<unsigned char> &bytes,
                const std::string &path) {
  for (auto _ : state) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
      state.SkipWithError("cannot open the output file");
      break;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

std::vector<unsigned char> imageBytes(quorvel::MonoBitmap *image) {
  std::vector<unsigned char> bytes(image->bytes, image->bytes + image->size);
  quorvel::monoBitmapRelease(image);
  return bytes;
}

void BM_Yubar01File(benchmark::State &state) {
  const std::string path = outputFile("customer");
  for (auto _ : state)
    if (yubar01(kAddress, path.c_str()) != 0) state.SkipWithError("yubar01 failed");
}
BENCHMARK(BM_Yubar01File);

void BM_PlainWriteCustomerBytes(benchmark::State &state) {
  quorvel::MonoBitmap *image = nullptr;
  quorvel::customerBarcodeImage(kAddress, &image);
  plainWrite(state, imageBytes(image), outputFile("customer"));
}
BENCHMARK(BM_PlainWriteCustomerBytes);

void BM_Barcode01File(benchmark::State &state) {
  const int moduleWidth = static_cast<int>(state.range(0));
  const std::string path = outputFile("ean13");
  for (auto _ : state)
    if (barcode01(kDigits, moduleWidth, 60, 5, path.c_str()) != 4) state.SkipWithError("barcode01 failed");
}
BENCHMARK(BM_Barcode01File)->ArgName("moduleWidth")->Arg(1)->Arg(2);

void BM_PlainWriteEan13Bytes(benchmark::State &state) {
  quorvel::MonoBitmap *image = nullptr;
  quorvel::ean13Image(kDigits, static_cast<int>(state.range(0)), 60, 5, &image);
  plainWrite(state, imageBytes(image), outputFile("ean13"));
}
BENCHMARK(BM_PlainWriteEan13Bytes)->ArgName("moduleWidth")->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
