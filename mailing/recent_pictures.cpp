// SPDX-License-Identifier: MIT
#include "recent_pictures.h"

namespace mailing {

long RecentPictures::find(const std::string &key) {
  Memory &memory = memoryFor(key.size());
  auto found = memory.index.find(std::string_view(key));
  if (found == memory.index.end()) return -1;
  // Splicing relinks the node without copying it, so the iterator and the key view held in the
  // index stay valid.
  memory.order.splice(memory.order.end(), memory.order, found->second);
  return found->second->second;
}

void RecentPictures::remember(std::string key, long object) {
  Memory &memory = memoryFor(key.size());
  const size_t size = key.size() + kOverhead;
  if (size > memory.limit || memory.index.count(std::string_view(key))) return;
  memory.order.emplace_back(std::move(key), object);
  auto last = std::prev(memory.order.end());
  // The view must refer to the key inside the list node, as the parameter has been moved from.
  memory.index.emplace(std::string_view(last->first), last);
  memory.bytes += size;
  while (memory.bytes > memory.limit) {
    auto oldest = memory.order.begin();
    memory.bytes -= oldest->first.size() + kOverhead;
    // The index entry goes first because its view points into the node erased next.
    memory.index.erase(std::string_view(oldest->first));
    memory.order.erase(oldest);
  }
}

}  // namespace mailing
