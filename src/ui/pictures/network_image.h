#pragma once

#include "ui/pictures/image_store.h"

#include <QWidget>

// One picture from the network as a widget, as wide as it is laid out and as high
// as the picture's proportions make it. With a height limit, a picture taller than
// the limit is shrunk to it, its proportions kept, and centred across the width.
// While it loads (and when it fails) it keeps a fixed height (within the limit) and
// shows the store's progress ring or "no cover" drawing.
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QUrl url;
        int placeholderHeight = 250;
        double radius = 0;
        int corners = 15;  // CoverPainter::Corner flags
        int maxHeight = 0;  // 0: no limit
    };

    NetworkImage(ImageStore& store, Options options, QWidget* parent = nullptr);

    ImageStore::Entry entry() const;
    // A screen bounds the picture by its window: set again when the window changes.
    void setMaxHeight(int height);
    int maxHeight() const { return m_options.maxHeight; }
    // Where the picture (or the box standing for it) is drawn.
    QRect pictureRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize pixelSize(int width) const;
    ImageStore::Fit fit() const;
    int placeholderHeight() const;
    void followKey();
    void learnProportions(const ImageStore::Entry& now);

    ImageStore& m_store;
    Options m_options;
    QString m_key;
    double m_aspect = 0;  // height / width of the picture once one has arrived; 0: none yet
};
