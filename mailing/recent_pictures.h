// SPDX-License-Identifier: MIT
// The pictures that a joined PDF already holds, by key (an image's dictionary and bytes),
// remembered within a bounded memory so that a picture placed again in a later part of the
// document refers to the copy already written.  Small pictures (barcodes, every one of them
// different in a mailing) and large ones (a logo, a photograph) are remembered apart, so that
// a stream of small ones never pushes a large one out; in each, the picture placed least
// recently goes first, so that one placed on every page stays.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace mailing {

class RecentPictures {
 public:
  // The object that holds the picture with this key, or -1; a picture found counts as
  // placed now.
  long find(const std::string &key);
  // Remembers the picture's object (a key larger than its memory is not kept).
  void remember(std::string key, long object);

  static constexpr size_t kLargePicture = 16 << 10;      // key bytes from which a picture is large
  static constexpr size_t kSmallPictureMemory = 256 << 10;
  static constexpr size_t kLargePictureMemory = 1 << 20;
  static constexpr size_t kOverhead = 64;                 // bytes of bookkeeping a picture

 private:
  struct Memory {
    explicit Memory(size_t limit) : limit(limit) {}
    size_t limit, bytes = 0;
    std::list<std::pair<std::string, long>> order;  // least recently placed first
    std::unordered_map<std::string_view, std::list<std::pair<std::string, long>>::iterator> index;
  };
  Memory &memoryFor(size_t keySize) { return keySize < kLargePicture ? small_ : large_; }

  Memory small_{kSmallPictureMemory}, large_{kLargePictureMemory};
};

}  // namespace mailing
