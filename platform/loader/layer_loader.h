// SPDX-License-Identifier: MIT
// Finding the Linux layer and its functions at the first call that needs them.
#pragma once

namespace qpl {

// The layer's function of that name, loading the layer on the first call; null when the
// layer cannot be loaded or has no such function.
void *layerFunction(const char *name);

}  // namespace qpl
