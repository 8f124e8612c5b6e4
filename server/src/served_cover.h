// The cover the service keeps and serves for an upload: desks draw covers a few
// hundred pixels wide, and must not fetch 40 megapixels to do it.
#pragma once

#include <string>

namespace sb {

// No side of a served cover is longer.
inline constexpr int servedCoverSide = 1200;

struct Size {
    int width;
    int height;
};

// A judged picture's width and height from its header; throws std::runtime_error
// when it has none.
Size pictureSize(const std::string& bytes, const std::string& extension);

struct ServedCover {
    std::string bytes;
    std::string extension;  // "png", "jpg" or "webp"
};

// The upload itself when no side is longer than servedCoverSide; else the picture
// scaled down to that on its long side, as a JPEG when it is opaque and a PNG when it
// has transparency. `upload` has been judged whole (decodesWhole) as `extension`.
// Throws std::runtime_error when the picture cannot be read after all.
ServedCover servedCover(std::string upload, const std::string& extension);

}  // namespace sb
