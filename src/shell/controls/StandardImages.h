#pragma once
// The program's own images, under the fixed keys the tree and the item list use.
// The pictures come from the desktop theme where it has a fitting icon, else from the Qt style's
// standard pixmaps, so they always exist.

#include "shell/controls/ImageList.h"

namespace zelvik {

// `imgsmall` (16x16): "recycle", "note", "vclosed", "recycle_c", "search", "vopen", "lib", "drag",
// "lt", added in that order.
ImageList makeStandardSmallImages();
// `imglarg` (32x32): "lib", "note", "recycle", "recycle_c", "search", "vopen", "vclosed", "lt".
ImageList makeStandardLargeImages();

} // namespace zelvik
