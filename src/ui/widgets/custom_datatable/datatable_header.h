#pragma once

#include <QHeaderView>
#include <QList>

class QLineEdit;

// The table's header: the column titles, and under them the filter row with one text
// box per shown column, kept over its column as columns are resized or scrolled.
class DatatableHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int titleHeight = 45;
    static constexpr int filterHeight = 45;
    // What every filter box says of itself (tooltip and accessible description).
    static constexpr const char* filterScope = "Filters only the rows loaded so far";

    explicit DatatableHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    // The filter box of a model column; null when there is none.
    QLineEdit* filterEditor(int column) const;
    // Puts the filter boxes over their columns again (after a scroll or a resize).
    void placeEditors();

Q_SIGNALS:
    void filterChanged(int column, const QString& text);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildEditors();

    QList<QLineEdit*> m_editors;
};
