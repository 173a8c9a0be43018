// SPDX-License-Identifier: MIT
// The joiner's memory of pictures: bounded, least recently placed out first, and a picture
// placed again and again (a logo on every label) stays however many different small ones
// (the barcodes) pass through; a large one is not pushed out by small ones at all.
#include <gtest/gtest.h>

#include <string>

#include "recent_pictures.h"

namespace {

using mailing::RecentPictures;

// A key of the given size, different for every n.
std::string key(size_t size, long n) {
  std::string k = "picture " + std::to_string(n) + " ";
  k.resize(size, '.');
  return k;
}

TEST(RecentPictures, LeastRecentlyPlacedGoFirstAndThePlacedAgainStay) {
  RecentPictures pictures;
  constexpr size_t kBarcode = 300;
  const size_t fits = RecentPictures::kSmallPictureMemory / (kBarcode + RecentPictures::kOverhead);
  pictures.remember(key(kBarcode, -1), 7);  // a small logo, placed on every page
  for (long n = 0; n < static_cast<long>(4 * fits); ++n) {
    pictures.remember(key(kBarcode, n), 100 + n);
    if (n % 50 == 0) {
      EXPECT_EQ(pictures.find(key(kBarcode, -1)), 7) << "after " << n << " barcodes";
    }
  }
  EXPECT_EQ(pictures.find(key(kBarcode, 0)), -1) << "the oldest barcodes are forgotten";
  EXPECT_EQ(pictures.find(key(kBarcode, static_cast<long>(4 * fits) - 1)), 100 + 4 * static_cast<long>(fits) - 1);
  // The logo takes one place: the last fits - 1 barcodes are kept.
  const long kept = static_cast<long>(3 * fits) + 1;
  EXPECT_EQ(pictures.find(key(kBarcode, kept + 5)), 100 + kept + 5) << "as many as fit are kept";
  EXPECT_EQ(pictures.find(key(kBarcode, kept - 5)), -1);
}

TEST(RecentPictures, LargePicturesAreKeptApartAndBounded) {
  RecentPictures pictures;
  const std::string photo = key(200 << 10, 1);
  pictures.remember(photo, 5);
  for (long n = 0; n < 20000; ++n) pictures.remember(key(300, n), 100 + n);
  EXPECT_EQ(pictures.find(photo), 5) << "small pictures do not push a large one out";

  for (long n = 2; n < 8; ++n) pictures.remember(key(200 << 10, n), 10 + n);
  EXPECT_EQ(pictures.find(photo), -1) << "large pictures share a memory of their own";
  EXPECT_EQ(pictures.find(key(200 << 10, 7)), 17);

  pictures.remember(key(RecentPictures::kLargePictureMemory, 9), 9);
  EXPECT_EQ(pictures.find(key(RecentPictures::kLargePictureMemory, 9)), -1)
      << "a picture larger than the memory is not kept";
  EXPECT_EQ(pictures.find(key(200 << 10, 7)), 17) << "and pushes nothing out";
}

}  // namespace
