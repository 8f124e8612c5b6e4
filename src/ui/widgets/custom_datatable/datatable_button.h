#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

// The kind of a row button, which sets its fill colour.
enum class ButtonType { DETAIL, EDIT, DELETE };

// A raised row button of a data table: a label on the kind's colour, 5 pixels of margin
// on either side so buttons in one cell stand apart. Without a press action it is
// disabled: drawn greyed and pressing it does nothing.
//
// Row buttons are values the table's delegate paints and hit-tests; a table of ten
// thousand rows holds no button widgets.
class DatatableButton {
public:
    static constexpr int margin = 5;
    static constexpr int height = 32;
    static constexpr int padding = 14;  // between the label and the button's sides

    DatatableButton(std::function<void()> onPressed, QString label, ButtonType type);

    const QString& label() const { return m_label; }
    ButtonType type() const { return m_type; }
    bool isEnabled() const { return static_cast<bool>(m_onPressed); }
    QColor fillColor() const;

    // Runs the press action; does nothing when the button is disabled.
    void press() const;

    // The button's own width for a font, margins excluded.
    int width(const QFontMetrics& metrics) const;
    // Where each button of a cell goes: side by side from the cell's left edge,
    // vertically centred, each with its margins.
    static QList<QRect> layout(const QList<DatatableButton>& buttons, const QRect& cell, const QFontMetrics& metrics);

    void paint(QPainter& painter, const QRect& rect, bool hovered, bool pressed) const;

private:
    std::function<void()> m_onPressed;
    QString m_label;
    ButtonType m_type;
};
