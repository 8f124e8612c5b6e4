/*
 * Keeps one line edit per model column in a strip below the titles and reports typing as
 * filterChanged with the column's number. The boxes are made anew when a model is set and are then
 * only moved, shown or hidden as the sections change. They are children of the header, not of its
 * viewport, and lie in the margin kept free for them.
 */
#include "ui/widgets/custom_datatable/datatable_header.h"

#include "ui/theme/theme.h"

#include <QLineEdit>

DatatableHeader::DatatableHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setViewportMargins(0, 0, 0, filterHeight);  // titles on top, the filter row below
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A scroll raises none of these three signals, so placeEditors has to be called for it from
    // outside.
    connect(this, &QHeaderView::sectionResized, this, &DatatableHeader::placeEditors);
    connect(this, &QHeaderView::sectionMoved, this, &DatatableHeader::placeEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &DatatableHeader::placeEditors);
}

// The base call comes first: rebuildEditors reads the columns and titles through model().
void DatatableHeader::setModel(QAbstractItemModel* model)
{
    QHeaderView::setModel(model);
    rebuildEditors();
}

QSize DatatableHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(titleHeight + filterHeight);
    return size;
}

QLineEdit* DatatableHeader::filterEditor(int column) const
{
    return column >= 0 && column < m_editors.size() ? m_editors[column] : nullptr;
}

void DatatableHeader::rebuildEditors()
{
    qDeleteAll(m_editors);
    m_editors.clear();
    const int columns = model() ? model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        auto* editor = new QLineEdit(this);
        editor->setObjectName(QStringLiteral("datatableFilter"));
        editor->setAccessibleName(
            QStringLiteral("Filter %1").arg(model()->headerData(column, Qt::Horizontal).toString()));
        // The filter narrows what is held, not what the service has: it says so.
        editor->setToolTip(QString::fromLatin1(filterScope));
        editor->setAccessibleDescription(QString::fromLatin1(filterScope));
        editor->setClearButtonEnabled(true);
        // The captured number is the model's column, so it stays right when a section is moved to
        // another place.
        connect(editor, &QLineEdit::textChanged, this,
            [this, column](const QString& text) { Q_EMIT filterChanged(column, text); });
        m_editors.append(editor);
    }
    placeEditors();
}

void DatatableHeader::placeEditors()
{
    const int inset = Theme::space::small;
    for (int column = 0; column < m_editors.size(); ++column) {
        QLineEdit* editor = m_editors[column];
        if (isSectionHidden(column)) {
            editor->hide();
            continue;
        }
        // The viewport has no left margin, so its x positions hold for the header as well.
        const int x = sectionViewportPosition(column);
        const int w = sectionSize(column);
        editor->setGeometry(x + inset, titleHeight + inset, std::max(0, w - 2 * inset), filterHeight - 2 * inset);
        // Shown while at least one pixel of the section is in view: a section 120 wide at x = -120
        // ends at 0 and its box is hidden, at x = -119 it is shown.
        editor->setVisible(x + w > 0 && x < width());
    }
}

void DatatableHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    placeEditors();
}

// The header's width decides which boxes are in view, so a resize needs a new placing even if no
// section changed.
void DatatableHeader::resizeEvent(QResizeEvent* event)
{
    QHeaderView::resizeEvent(event);
    placeEditors();
}
