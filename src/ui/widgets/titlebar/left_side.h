#pragma once

#include <QList>
#include <QWidget>

class AppContext;
class BackButton;

// The left half of a title bar: a drag strip, the back button (only when the history
// can go back), the logo, the bar's own extra controls, then a drag area to the end.
class LeftSide : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 50;

    LeftSide(const AppContext& context, QList<QWidget*> extras, QWidget* parent = nullptr);

    BackButton* backButton() const { return m_back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    BackButton* m_back;
};
