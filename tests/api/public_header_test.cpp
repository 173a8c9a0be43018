// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

// C linkage, because the definition is compiled as C.
extern "C" int quorvelPublicHeaderIsC(void);

TEST(PublicHeader, CompilesAsCAndDeclaresEveryFunction) { EXPECT_EQ(quorvelPublicHeaderIsC(), 1); }
