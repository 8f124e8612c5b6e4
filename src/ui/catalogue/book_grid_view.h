#pragma once

#include "models/records.h"
#include "ui/widgets/support/responsive.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <vector>

class CircularProgress;
class ImageStore;
class QTimer;

// The book grid of the catalogue screens: one scrolling column with a header widget
// (whatever the screen puts above the grid) followed by book cards on the 12-segment
// grid, spans per size class. Cards are painted, not widgets: only the cards in view
// cost anything, so a thousand books scroll as smoothly as twenty. While more books
// load, a full-width cell with a progress indicator follows the cards.
class BookGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int cardHeight = 300;
    static constexpr int coverHeight = 250;
    static constexpr int progressCellHeight = 72;
    static constexpr int scrollStep = 48;

    explicit BookGridView(ImageStore& images, QWidget* parent = nullptr);

    // Shares the scrolling column's top; its height follows its layout.
    void setHeader(QWidget* header);
    QWidget* header() const { return m_header; }

    void setBooks(std::vector<Book> books);
    const std::vector<Book>& books() const { return m_books; }
    void setLoadingMore(bool loading);
    bool loadingMore() const { return m_loadingMore; }
    CircularProgress* loadMoreIndicator() const { return m_loadMore; }

    // The span of one card: extra small 3, small 3, medium 4, large 3, extra large 2.
    static GridSpan cardSpan();
    int cardsPerRow() const;
    // Viewport coordinates; cards above or below the view give rectangles outside it.
    QRect cardRect(int index) const;
    QRect loadMoreRect() const;
    int cardAt(const QPoint& viewportPoint) const;  // -1 where there is no card
    // The card the keyboard is on (arrows move it, Enter or Space opens it); -1 for none.
    int currentCard() const { return m_current; }
    int contentHeight() const;
    // Every card in view has its cover drawn, failed, or none to draw.
    bool coversInViewSettled() const;

Q_SIGNALS:
    void bookActivated(int index);
    // The column was scrolled to exactly its greatest offset.
    void scrolledToEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void relayout();
    // Asks for the covers of the cards in view at once, not at the next paint.
    void requestCoversInView();
    std::vector<int> cardsInView() const;
    QSize coverPixels(const QRect& card) const;
    int headerHeight() const;
    double cellWidth() const;
    double rowShift(int row) const;  // how far in the row's first cell starts
    int cardsWidth() const;  // the view's width once its scroll bar has settled
    void paintCard(QPainter& painter, int index, const QRect& rect, bool& animating);
    void setCurrentCard(int index);

    ImageStore& m_images;
    QPointer<QWidget> m_header;
    std::vector<Book> m_books;
    bool m_loadingMore = false;
    bool m_settingRange = false;
    CircularProgress* m_loadMore;
    QTimer* m_ringTick;  // repaints turning rings of covers in view
    int m_hovered = -1;
    int m_pressed = -1;
    int m_current = -1;
};
