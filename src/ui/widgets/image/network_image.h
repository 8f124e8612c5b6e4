#pragma once

#include "ui/widgets/image/image_store.h"

#include <QWidget>

// One picture from the network as a widget, as wide as it is laid out and as high
// as the picture's proportions make it. While it loads (and when it fails) it keeps
// a fixed height and shows the store's progress ring or "no cover" drawing.
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QUrl url;
        int placeholderHeight = 250;
        double radius = 0;
        int corners = 15;  // CoverPainter::Corner flags
    };

    NetworkImage(ImageStore& store, Options options, QWidget* parent = nullptr);

    ImageStore::Entry entry() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize pixelSize(int width) const;

    ImageStore& m_store;
    Options m_options;
    QString m_key;
    int m_readyHeight = 0;  // logical height of the picture once it is ready
};
