#pragma once

#include "label_sheet.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QWidget;

// Chooses a sheet: one of the presets or a custom sheet (page, columns, rows, label size, margins,
// gaps), and optionally the label to start at on a half-used sheet. The chosen sheet is kept for
// the job's kind, so the next run starts with it.
class SheetChooser : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString kind;  // "labels" or "cards"
        QList<LabelSheet> presets;
        bool startAt = true;  // offer "Start at label"
    };
    SheetChooser(Options options, QWidget* parent = nullptr);

    LabelSheet sheet() const;
    int startAt() const;
    // Empty when the sheet is usable; otherwise what is wrong with the custom sheet.
    QString problem() const { return sheet().problem(); }
    void remember() const;

    QComboBox* presetBox() const { return m_preset; }
    QSpinBox* startAtBox() const { return m_startAt; }

Q_SIGNALS:
    void changed();

private:
    void showSheet(const LabelSheet& sheet);
    void update();

    Options m_options;
    QComboBox* m_preset;
    QWidget* m_custom;
    QDoubleSpinBox* m_pageWidth;
    QDoubleSpinBox* m_pageHeight;
    QSpinBox* m_columns;
    QSpinBox* m_rows;
    QDoubleSpinBox* m_labelWidth;
    QDoubleSpinBox* m_labelHeight;
    QDoubleSpinBox* m_marginLeft;
    QDoubleSpinBox* m_marginTop;
    QDoubleSpinBox* m_gapX;
    QDoubleSpinBox* m_gapY;
    QSpinBox* m_startAt = nullptr;
    QLabel* m_problem;
};
