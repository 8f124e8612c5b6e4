#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

// An in-window overlay (a dialog, a drawer) that is modal while open: it keeps the
// keyboard to itself. Tab and Shift+Tab go round its own controls and never reach the
// screen behind it, and focus that lands behind it anyway is taken back. When it
// closes, the focus returns to the control that had it before it opened, or, if that
// one is gone, to the first control of the window.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ModalOverlay(QWidget* parent);
    ~ModalOverlay() override;

    bool holdsFocus() const { return m_trapping; }

protected:
    // Called once shown: remembers where the focus was and moves it to the first of
    // the overlay's controls (to the overlay itself if it has none).
    void trapFocus();
    // Gives the focus back; hiding the overlay does it too.
    void releaseFocus();

    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool holds(const QWidget* widget) const;
    QList<QWidget*> tabStops() const;
    // The first of the overlay's controls, or the overlay itself when it has none.
    void focusFirst(Qt::FocusReason reason);
    void takeBack(QWidget* now);

    QPointer<QWidget> m_returnTo;
    QMetaObject::Connection m_watch;
    bool m_trapping = false;
};
