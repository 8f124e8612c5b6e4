#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Reads a picture no larger than it is needed, so that a 6000 x 6000 cover drawn at
// 200 x 300 never has its 36 million pixels in memory. JPEGs are scaled by their own
// decoder while it reads; PNGs are read row by row and averaged down as the rows
// come; WebPs are scaled by libwebp. Other formats, and interlaced PNGs (whose
// rows come in seven passes over the whole picture), are read whole by Qt.
namespace PictureDecoder {

enum class Kind { None, Jpeg, Png, InterlacedPng, Webp, Other };

struct Probe {
    Kind kind = Kind::None;
    QSize size;  // as shown, after the turn its orientation asks for
    bool turned = false;  // stored a quarter turn away from how it is shown
    int jpegComponents = 0;  // a progressive JPEG's colour components; 0: not one

    // The memory that reading the picture at `target` holds at most: the pixels read,
    // the decoder's rows, and a progressive JPEG's coefficients, kept whole by libjpeg.
    qint64 bytesToRead(QSize target) const;
};

// What `bytes` hold, from their headers alone; kind None when they are no picture.
Probe probe(const QByteArray& bytes);

// The picture at `target` or a little larger (proportions kept) when it is larger
// than that, else at its own size; a null image when it does not read. `reuse` is
// read into when Qt reads the picture, and its memory kept for the next picture.
QImage read(const QByteArray& bytes, const Probe& probe, QSize target, QImage& reuse);

}  // namespace PictureDecoder
