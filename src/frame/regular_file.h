// SPDX-License-Identifier: MIT
// Opening the files that callers name (bitmap files to draw, barcode files to write) only
// when they are plain files: a FIFO, a device or a folder at the name would block the call
// or take endless input, so it is refused as a missing file is (errno EINVAL, or EISDIR for
// a folder).
#pragma once

#include <cstdint>
#include <cstdio>

namespace quorvel {

// A stream for reading a regular file, and its size; null for a null name, a file that
// cannot be opened, or one that is not a regular file.  Never blocks on the open.
std::FILE *openRegularFileForReading(const char *fileName, uint64_t *size);

// A stream for writing the file anew (created if missing, emptied if present); null for a
// null name, a file that cannot be opened, or an existing one that is not a regular file.
// Never blocks on the open, and an existing non-regular file is left as it was.
std::FILE *openRegularFileForWriting(const char *fileName);

}  // namespace quorvel
