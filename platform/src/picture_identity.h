// SPDX-License-Identifier: MIT
// Pictures known by their content, so that a document embeds each distinct picture once.
#pragma once

#include <cairo.h>

#include <string>

namespace qpl {

// A name for the pixels of an image surface: its size, format and a 128-bit hash of its
// rows.  Two images with the same pixels get the same name.
std::string pictureContentId(cairo_surface_t *image);

// Attaches that name to the image as Cairo's unique-ID mime data.  A PDF (or other vector)
// surface that is given the same picture again, on the same page or any later page of the
// document, then refers to the image it already holds instead of embedding another copy.
void markPictureByContent(cairo_surface_t *image);

}  // namespace qpl
