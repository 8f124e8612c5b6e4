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

// How a table draws its row buttons: with their labels, or compact, as square icons,
// where the view is too narrow for the labels (the label is then the button's tooltip,
// and still what a screen reader and the keyboard's menu say).
enum class ButtonForm { Labelled, Compact };

// A raised row button of a data table: a label on the kind's colour, 5 pixels of margin
// on either side so buttons in one cell stand apart. Without a press action it is
// disabled: drawn greyed and pressing it does nothing. A button given an icon (a glyph
// of the icon font) can be drawn compact; one without keeps its label in either form.
//
// Row buttons are values the table's delegate paints and hit-tests; a table of ten
// thousand rows holds no button widgets.
class DatatableButton {
public:
    static constexpr int margin = 5;
    static constexpr int height = 32;
    static constexpr int padding = 14;  // between the label and the button's sides
    static constexpr int iconSize = 18;  // of the glyph of a compact button, which is height wide

    DatatableButton(std::function<void()> onPressed, QString label, ButtonType type, char16_t icon = 0);

    const QString& label() const { return m_label; }
    ButtonType type() const { return m_type; }
    char16_t icon() const { return m_icon; }
    bool isEnabled() const { return static_cast<bool>(m_onPressed); }
    QColor fillColor() const;
    // What the button is called wherever its label is not seen: the label, and for a
    // disabled button that it is unavailable.
    QString spokenName() const;

    // Runs the press action; does nothing when the button is disabled.
    void press() const;

    // The button's own width for a font, margins excluded.
    int width(const QFontMetrics& metrics, ButtonForm form = ButtonForm::Labelled) const;
    // Where each button of a cell goes: side by side from the cell's left edge,
    // vertically centred, each with its margins.
    static QList<QRect> layout(const QList<DatatableButton>& buttons, const QRect& cell, const QFontMetrics& metrics,
        ButtonForm form = ButtonForm::Labelled);

    void paint(
        QPainter& painter, const QRect& rect, bool hovered, bool pressed, ButtonForm form = ButtonForm::Labelled) const;

private:
    bool drawnCompact(ButtonForm form) const { return form == ButtonForm::Compact && m_icon != 0; }

    std::function<void()> m_onPressed;
    QString m_label;
    ButtonType m_type;
    char16_t m_icon;
};
