#pragma once

#include "ui/widgets/snackbar/content_type.h"
#include "ui/widgets/snackbar/snackbar_layout.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// The message card: a rounded rectangle in the kind's colour with a title, the message,
// an optional bottom line and a close icon, plus the bubbles and the kind badge that
// stick out over its edges. Its geometry follows the window size (SnackbarLayout); the
// widget is as tall as its content, the badge's rise above the card included. Screen
// readers meet it as an alert (its title the name, its text the description), and its
// first showing is announced.
class AwesomeSnackbarContent : public QWidget {
    Q_OBJECT
public:
    AwesomeSnackbarContent(QString title, QString message, ContentType kind, std::function<void()> onClose,
        std::optional<QString> bottom = std::nullopt, QWidget* parent = nullptr);

    const ContentType& kind() const { return m_kind; }
    QToolButton* closeButton() const { return m_close; }
    QRectF cardRect() const;
    // How far the badge rises above the card, for placing the card itself.
    int badgeRise() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Metrics {
        SnackbarLayout layout;
        double titleLine = 0;
        double messageHeight = 0;
        double bottomHeight = 0;
        double cardHeight() const { return 2 * layout.paddingY + titleLine + messageHeight + bottomHeight; }
    };
    Metrics measure(int width) const;
    // The title's width: the text's, but for the × and a gap beside it.
    static double titleWidth(const SnackbarLayout& layout);
    QSize windowSize() const;
    QColor darkShade() const;
    void relayout();

    ContentType m_kind;
    QString m_messageText;
    std::optional<QString> m_bottomText;
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_bottom = nullptr;
    QToolButton* m_close;
    bool m_announced = false;
};
