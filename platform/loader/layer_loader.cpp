// SPDX-License-Identifier: MIT
// Written without the C++ library, so that the library and the tool that hold it need not
// load it for this: a program that only makes barcodes then starts as quickly as a C one.
#include "layer_loader.h"

#include <dlfcn.h>
#include <limits.h>

#include <atomic>
#include <cstring>

namespace qpl {
namespace {

void *openLayer() {
  // A program that draws links the layer itself: then that copy, whatever its path, so that
  // there is one handle table in the process.
  if (void *loaded = dlopen(QUORVEL_PLATFORM_SONAME, RTLD_NOW | RTLD_NOLOAD)) return loaded;
  // Beside the library or program holding this code: the build folder, or the library
  // folder of an installed copy, wherever it was installed.
  Dl_info self;
  if (dladdr(reinterpret_cast<void *>(&openLayer), &self) && self.dli_fname) {
    const char *slash = std::strrchr(self.dli_fname, '/');
    const size_t folder = slash ? static_cast<size_t>(slash - self.dli_fname) + 1 : 0;
    char path[PATH_MAX];
    if (slash && folder + sizeof QUORVEL_PLATFORM_SONAME <= sizeof path) {
      std::memcpy(path, self.dli_fname, folder);
      std::memcpy(path + folder, QUORVEL_PLATFORM_SONAME, sizeof QUORVEL_PLATFORM_SONAME);
      if (void *beside = dlopen(path, RTLD_NOW)) return beside;
    }
  }
  // Else wherever the dynamic loader finds libraries.
  return dlopen(QUORVEL_PLATFORM_SONAME, RTLD_NOW);
}

// The layer, opened once.  Two threads that both find it unopened both call dlopen, which
// counts the second opening and gives the same handle; the extra count is never undone, as
// the layer stays loaded for the life of the process anyway.
void *layer() {
  static std::atomic<void *> handle{nullptr};
  void *h = handle.load(std::memory_order_acquire);
  if (!h) {
    h = openLayer();
    handle.store(h, std::memory_order_release);
  }
  return h;
}

}  // namespace

void *layerFunction(const char *name) {
  void *h = layer();
  return h ? dlsym(h, name) : nullptr;
}

}  // namespace qpl
