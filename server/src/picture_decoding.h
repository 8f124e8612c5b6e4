// Whether an upload is a whole picture: its signature is not enough, since a
// PNG, JPEG or WebP signature can be followed by HTML or SVG that a browser
// would run. The picture is decoded completely (grey, to keep memory low) by
// the format's own library, and anything the decoder has to guess at fails.
#pragma once

#include <cstddef>
#include <string_view>

namespace sb {

// Pictures larger than this are refused before any pixel is decoded, so that a
// small file cannot ask for a huge buffer (8000 x 5000 is far beyond a cover).
inline constexpr std::size_t maxCoverPixels = 40'000'000;

// `extension` is "png", "jpg" or "webp", as judged from the signature.
bool decodesWhole(std::string_view bytes, std::string_view extension);

}  // namespace sb
