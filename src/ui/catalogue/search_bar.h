#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The home screen's search bar: a filled field without a border line, hint
// "Search", joined at its right end to a button with a search icon. Every change of
// the text is reported at once with the whole text; the button only brings the keyboard
// to the field. Enter in the field does nothing (the search is already made): it does
// not reach the grid around the bar, which would open the card it has current.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barWidth = 500;  // before scaling to the window
    static constexpr int barHeight = 48;

    explicit SearchBar(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QToolButton* button() const { return m_button; }
    // Resizes to the scaled width of the current window.
    void fitToWindow();

Q_SIGNALS:
    void changed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QToolButton* m_button;
};
