// SPDX-License-Identifier: MIT
// Named mutexes across processes: CreateMutexA, WaitForSingleObject, ReleaseMutex and
// CloseHandle.  A name is a lock file in the user's runtime folder, and holding the mutex
// is holding an exclusive flock on it, which the kernel drops when the holder ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "trace.h"

namespace qpl {
namespace {

struct NamedMutex {
  int number;
  int fd;
  bool held = false;
};

std::mutex mutexTableMutex;
std::map<HANDLE, std::unique_ptr<NamedMutex>> mutexes;  // guarded by mutexTableMutex
int nextMutexNumber = 1;

// The folder for lock files: $XDG_RUNTIME_DIR, else /tmp/quorvel-UID, made for this user
// alone (and refused when it is anyone else's or a link).
std::string lockFolder() {
  if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat info;
    if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid())
      return runtime;
  }
  std::string folder = "/tmp/quorvel-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0077) != 0)
    return "";
  return folder;
}

// A name becomes a file name: letters, digits, '-', '_' and '.' stay, anything else
// (the path separators above all) becomes '_'.
std::string lockFileName(const char *name) {
  std::string file = "quorvel-mutex-";
  for (const char *c = name; *c; ++c) {
    bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                 (*c >= '0' && *c <= '9') || *c == '-' || *c == '_' || *c == '.';
    file += plain ? *c : '_';
  }
  return file + ".lock";
}

NamedMutex *mutexOf(HANDLE handle) {
  auto found = mutexes.find(handle);
  return found == mutexes.end() ? nullptr : found->second.get();
}

std::string mutexWord(HANDLE handle) {
  if (!handle) return "null";
  std::lock_guard<std::mutex> lock(mutexTableMutex);
  NamedMutex *m = mutexOf(handle);
  return m ? "mutex#" + std::to_string(m->number) : "invalid#mutex";
}

}  // namespace
}  // namespace qpl

using namespace qpl;

extern "C" QPL_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  TraceLine("CreateMutexA").num(initialOwner).str(name);
  // Only named mutexes, between processes, are offered here.
  if (!name || !*name) return nullptr;
  std::string folder = lockFolder();
  if (folder.empty()) return nullptr;
  std::string path = folder + "/" + lockFileName(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  auto mutex = std::make_unique<NamedMutex>();
  mutex->fd = fd;
  if (initialOwner && flock(fd, LOCK_EX) == 0) mutex->held = true;
  std::lock_guard<std::mutex> lock(mutexTableMutex);
  mutex->number = nextMutexNumber++;
  HANDLE handle = mutex.get();
  mutexes[handle] = std::move(mutex);
  return handle;
}

extern "C" QPL_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  TraceLine("WaitForSingleObject").word([&] { return mutexWord(handle); }).num(milliseconds);
  int fd;
  {
    std::lock_guard<std::mutex> lock(mutexTableMutex);
    NamedMutex *mutex = mutexOf(handle);
    if (!mutex) return WAIT_FAILED;
    if (mutex->held) return WAIT_OBJECT_0;
    fd = mutex->fd;
  }
  if (milliseconds == INFINITE) {
    while (flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) return WAIT_FAILED;
  } else {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return WAIT_FAILED;
      if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::lock_guard<std::mutex> lock(mutexTableMutex);
  if (NamedMutex *mutex = mutexOf(handle)) mutex->held = true;
  return WAIT_OBJECT_0;
}

extern "C" QPL_API BOOL ReleaseMutex(HANDLE handle) {
  TraceLine("ReleaseMutex").word([&] { return mutexWord(handle); });
  std::lock_guard<std::mutex> lock(mutexTableMutex);
  NamedMutex *mutex = mutexOf(handle);
  if (!mutex || !mutex->held) return FALSE;
  flock(mutex->fd, LOCK_UN);
  mutex->held = false;
  return TRUE;
}

extern "C" QPL_API BOOL CloseHandle(HANDLE handle) {
  TraceLine("CloseHandle").word([&] { return mutexWord(handle); });
  std::lock_guard<std::mutex> lock(mutexTableMutex);
  auto found = mutexes.find(handle);
  if (found == mutexes.end()) return FALSE;
  close(found->second->fd);  // releases the lock if it is still held
  mutexes.erase(found);
  return TRUE;
}
