// SPDX-License-Identifier: MIT
// The Linux layer's call trace for tests that read it: on and empty for the life of the
// object, back as it was afterwards.
#pragma once

#include "quorvel_platform.h"

namespace testing_support {

class CallTraceOn {
 public:
  CallTraceOn() : wasOn_(SetCallTraceEnabled(TRUE)) { ClearCallTrace(); }
  ~CallTraceOn() {
    SetCallTraceEnabled(wasOn_);
    ClearCallTrace();
  }
  CallTraceOn(const CallTraceOn &) = delete;
  CallTraceOn &operator=(const CallTraceOn &) = delete;

 private:
  BOOL wasOn_;
};

}  // namespace testing_support
