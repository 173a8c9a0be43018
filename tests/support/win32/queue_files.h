// SPDX-License-Identifier: MIT
// The files that the CUPS test queue writes, as a program under Wine finds them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// Now, less two seconds of slack for the file system's clock: the files a test's jobs
// write are later than that.
FILETIME timeBeforeNow();

// A Unix folder as Wine reaches it through Z:.
std::string folderOnZ(const std::string &unixFolder);

struct QueueFile {
  std::string path;  // in the folder given
  FILETIME written;
};

// The files in FOLDER (a Windows path) whose names hold MARK (cups-pdf names them after
// the job's title), not empty, written after AFTER.
std::vector<QueueFile> filesWrittenAfter(const std::string &folder, FILETIME after,
                                         const std::string &mark);

}  // namespace testing_support
