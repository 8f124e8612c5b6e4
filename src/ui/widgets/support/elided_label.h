#pragma once

#include <QLabel>

// Text that comes from the library service or a user (names, titles) is shown as it
// is written: never read as markup, and never cut without a sign.
//
// ElidedLabel shows plain text in at most `maxLines` lines at its width, the last
// line ending in "…" when the text does not fit; the whole text is then its tooltip.
// Screen readers get the whole text as the label's name.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }
    // Whether the text shown is cut (the label's text() is what is shown).
    bool isElided() const { return m_elided; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_fullText;
    int m_maxLines;
    bool m_elided = false;
};

// The lines of `text` at `width` in `font`, at most `maxLines`, the last one cut with
// "…" when text is left over. Long words are broken where they must be.
struct ElidedText {
    QStringList lines;
    bool cut = false;  // text was left out
};
ElidedText elidedLines(const QString& text, const QFont& font, int width, int maxLines);

// A tooltip that shows `text` literally: tooltips read anything that looks like markup
// as rich text, so the text goes in escaped, as rich text.
QString plainToolTip(const QString& text);
