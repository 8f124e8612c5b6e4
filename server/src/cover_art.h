// Draws the demo books' covers: small PNG pictures made here, so that a demo
// library needs no files from elsewhere.
#pragma once

#include <string>

namespace sb {

// A 200 x 300 cover in colours and shapes chosen by `seed`, as PNG bytes.
std::string drawCover(unsigned seed);

// Encodes 8-bit RGB pixels (rows top to bottom) as a PNG file.
std::string encodePng(int width, int height, const std::string& rgb);

}  // namespace sb
