#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The busy overlay over the whole window: black at 40% with a spinner in the middle.
// Shown and hidden at once (no fade) with show()/hide() by the code that raises it.
// While shown it swallows every pointer and key event of the application, and it
// dims any other window of the program (a dialog) as well.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget* window);
    ~BusyOverlay() override;

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dimOtherWindows();
    void clearDimLayers();

    QList<QPointer<QWidget>> m_dimLayers;
};
