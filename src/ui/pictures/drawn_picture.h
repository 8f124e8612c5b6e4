#pragma once

#include "ui/pictures/image_store.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

// A picture kept on disk as it is drawn: decoded, fitted and scaled to the device
// pixels it fills, its pixels stored as they are. Reading one back is a copy, where
// the picture it came from takes a whole decode and a scale (about 1.5 ms for a
// 400 x 600 cover, twelve of them on the first screen of every start).
namespace DrawnPicture {

// Where the picture drawn from `url` at `pixelSize` with `fit` is kept.
QUrl keyOf(const QUrl& url, QSize pixelSize, ImageStore::Fit fit);

// `picture` in one of the formats the decoder returns (RGB32 or premultiplied
// ARGB32); empty for any other.
QByteArray pack(const QImage& picture);

// The picture back; a null image when `bytes` are not a whole packed picture.
QImage unpack(const QByteArray& bytes);

}  // namespace DrawnPicture
