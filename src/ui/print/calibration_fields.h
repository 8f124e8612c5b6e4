#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QLabel;

// The calibration offset of the printer a kind of job goes to: how far to move everything right
// and down (negative: left and up) so the print lands on the sheet's labels. Kept per printer, at
// once on every change; the printer is the one last chosen for the kind, else the system's default.
class CalibrationFields : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationFields(QString kind, QWidget* parent = nullptr);

    // Shows the offset of the printer now chosen for the kind (after a print dialog changed it).
    void showPrinter();
    QString printerName() const { return m_printer; }
    QDoubleSpinBox* rightBox() const { return m_right; }
    QDoubleSpinBox* downBox() const { return m_down; }

private:
    void keep();

    QString m_kind;
    QString m_printer;
    QLabel* m_title;
    QDoubleSpinBox* m_right;
    QDoubleSpinBox* m_down;
};
