// SPDX-License-Identifier: MIT
#include "win32/queue_files.h"

namespace testing_support {

// Finds the files that a test's jobs have written, by name, time and size. A test takes
// timeBeforeNow before it starts a job and later hands that time to filesWrittenAfter, which looks
// once, without waiting, and does not enter subfolders.
FILETIME timeBeforeNow() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME time;
  SystemTimeToFileTime(&now, &time);
  // The union joins the two 32-bit halves, so the subtraction can borrow from the high one.
  ULARGE_INTEGER t;
  t.LowPart = time.dwLowDateTime;
  t.HighPart = time.dwHighDateTime;
  t.QuadPart -= 20000000ULL;  // 100-nanosecond units
  time.dwLowDateTime = t.LowPart;
  time.dwHighDateTime = t.HighPart;
  return time;
}

std::string folderOnZ(const std::string &unixFolder) {
  std::string folder = "Z:" + unixFolder;
  for (char &c : folder)
    if (c == '/') c = '\\';
  return folder;
}

std::vector<QueueFile> filesWrittenAfter(const std::string &folder, FILETIME after,
                                         const std::string &mark) {
  std::vector<QueueFile> files;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    // In a do-while loop, continue goes to the FindNextFileA condition, so a skipped entry still
    // moves the search on.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (std::string(data.cFileName).find(mark) == std::string::npos) continue;
    if (CompareFileTime(&data.ftLastWriteTime, &after) > 0 && data.nFileSizeLow > 0)
      files.push_back({folder + "\\" + data.cFileName, data.ftLastWriteTime});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return files;
}

}  // namespace testing_support
