#pragma once

#include <QLineEdit>

// The desk's one field. A scanner is a keyboard that types a code and ends it with
// Enter or Tab: either key ends a scan here (Tab never moves the focus away), the
// field empties at once, and the code is handed on, so the next scan can follow
// straight away. Ctrl+Z is the desk's undo, not the field's.
class ScanField : public QLineEdit {
    Q_OBJECT
public:
    explicit ScanField(QWidget* parent = nullptr);

Q_SIGNALS:
    void scanned(const QString& code);
    void undoRequested();

protected:
    bool event(QEvent* event) override;

private:
    void finishScan();
};
