#pragma once

#include "models/records.h"

#include <QAbstractScrollArea>
#include <vector>

class ImageStore;
class QTimer;

// A sideways row of book covers, each 170 × 200 with its title on a 170 × 50 strip
// below. Painted, not made of widgets; scrolled by the wheel, by dragging with the
// mouse, or by the scroll bar.
class CoverStrip : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int itemWidth = 170;
    static constexpr int coverHeight = 200;
    static constexpr int titleHeight = 50;
    static constexpr int rowHeight = 250;
    static constexpr int gap = 20;  // before scaling to the window

    CoverStrip(ImageStore& images, std::vector<Book> books, QWidget* parent = nullptr);

    const std::vector<Book>& books() const { return m_books; }
    QRect itemRect(int index) const;  // viewport coordinates
    int contentWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int spacing() const;
    void relayout();

    ImageStore& m_images;
    std::vector<Book> m_books;
    std::vector<std::optional<QString>> m_titles;  // as drawn, made on first paint
    QTimer* m_ringTick;
    bool m_dragging = false;
    int m_dragStartX = 0;
    int m_dragStartOffset = 0;
};
