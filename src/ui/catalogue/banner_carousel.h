#pragma once

#include <QEasingCurve>
#include <QPixmap>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>
#include <chrono>
#include <optional>
#include <vector>

class QTimer;
class QVariantAnimation;

// The home screen's banners: each slide is 0.8 of the width with its neighbours
// peeking in, the centre one enlarged, corners rounded. The slides wrap around in
// both directions; every five seconds the next one slides in (while the carousel
// is shown), and the reader can drag them with the mouse.
// Pictures are decoded on a worker thread straight to the size they are drawn at,
// only when a slide is in or next to the view; until one is ready its place is
// drawn in the card colour, so building the home screen decodes nothing. At rest a
// neighbour keeps only the columns that peek into the view (about a tenth of it);
// the slides are decoded whole while they move, the next one before it slides in.
class BannerCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr double viewportFraction = 0.8;
    static constexpr double enlargeStep = 0.3;  // scale lost per slide of distance
    static constexpr std::chrono::milliseconds autoPlayInterval{5000};
    static constexpr std::chrono::milliseconds slideDuration{800};
    static constexpr std::chrono::milliseconds settleDuration{300};  // after a drag

    // `sources`: picture files (or resources), one per slide.
    explicit BannerCarousel(QStringList sources, QWidget* parent = nullptr);
    // The five banners shipped with the program.
    static QStringList bundledBanners();

    int count() const { return int(m_sources.size()); }
    // The slide's picture as decoded for the current size (null until it is ready, or
    // once the slide is out of view), and the share of the slide's width it holds.
    QPixmap slidePicture(int index) const { return m_scaled.at(size_t(index)); }
    double slidePictureShare(int index) const { return m_held.at(size_t(index)).share(); }
    // The slide at the centre (0 .. count-1), and the continuous position behind it.
    int currentSlide() const;
    double position() const { return m_position; }
    // Slides to the next banner, as auto-play does.
    void next();
    bool autoPlaying() const;
    // While held, no slide is decoded: each is drawn with what it already has (the card
    // colour at first) until the hold is lifted.
    void holdPictures(bool held);

    // The scale of a slide that lies `distance` slides from the centre.
    static double slideScale(double distance);
    static QEasingCurve enlargeCurve();  // ease-out
    static QEasingCurve slideCurve();  // fast out, slow in

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void slideTo(double target, std::chrono::milliseconds duration, const QEasingCurve& curve);
    void setPosition(double position);
    double slideWidth() const { return width() * viewportFraction; }
    QSize slidePixels() const;

    // Columns of a slide's picture: its whole size in pixels and the share of its width
    // from the left, as a pixel range.
    struct Columns {
        QSize size;
        int from = 0, to = 0;
        static Columns whole(QSize size) { return {size, 0, size.width()}; }
        bool isEmpty() const { return size.isEmpty() || to <= from; }
        bool contains(const Columns& other) const { return size == other.size && from <= other.from && to >= other.to; }
        double share() const { return isEmpty() ? 0 : double(to - from) / size.width(); }
        bool operator==(const Columns&) const = default;
    };
    // What each slide needs drawn now: whole while the slides move and in the middle,
    // the columns in view for a neighbour at rest, nothing out of view.
    std::vector<Columns> columnsNeeded() const;
    void decode(int index, const Columns& columns);
    // Asks for what the slides need now and lets go of what they no longer do.
    void keepPicturesAsNeeded();
    bool moving() const;
    int slideAt(double position) const;  // 0 .. count-1, wrapping
    QRectF slideBox(double distance) const;  // where a slide that far from the centre is drawn

    QStringList m_sources;
    std::vector<QPixmap> m_scaled;  // each slide's columns in m_held, made on demand
    std::vector<Columns> m_held;
    std::vector<Columns> m_decoding;  // being decoded, or empty
    std::vector<bool> m_unreadable;  // not decoded again
    // One thread of its own: the shared pool stays free for what the screen waits for.
    QThreadPool m_decoder;
    double m_position = 0;
    QTimer* m_autoPlay;
    QVariantAnimation* m_slide;
    bool m_picturesHeld = false;
    // next() waits for the slide coming in to be decoded whole before it moves.
    std::optional<double> m_slideAfterDecoding;
    bool m_dragging = false;
    double m_dragStartX = 0;
    double m_dragStartPosition = 0;
};
