/*
 * Edits the print offset of one printer in two spin boxes and stores it as soon as either changes.
 * showPrinter() picks the printer for the kind and loads its offset; keep() writes both boxes back
 * under that same printer name. showPrinter() must therefore run again when the kind's printer
 * changes, or edits would go to the earlier one.
 */
#include "calibration_fields.h"

#include "print_memory.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>

namespace {

QDoubleSpinBox* offsetBox(QWidget* parent, const QString& name)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(-20, 20);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setAccessibleName(name);
    return box;
}

}  // namespace

CalibrationFields::CalibrationFields(QString kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
    , m_title(new QLabel(this))
    , m_right(offsetBox(this, QStringLiteral("Move right")))
    , m_down(offsetBox(this, QStringLiteral("Move down")))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_title, 1);
    row->addWidget(new QLabel(QStringLiteral("Right"), this));
    row->addWidget(m_right);
    row->addWidget(new QLabel(QStringLiteral("Down"), this));
    row->addWidget(m_down);
    connect(m_right, &QDoubleSpinBox::valueChanged, this, &CalibrationFields::keep);
    connect(m_down, &QDoubleSpinBox::valueChanged, this, &CalibrationFields::keep);
    showPrinter();
}

void CalibrationFields::showPrinter()
{
    m_printer = PrintMemory::printer(m_kind);
    if (m_printer.isEmpty())
        m_printer = QPrinterInfo::defaultPrinterName();
    const bool any = !m_printer.isEmpty();
    m_title->setText(any ? QStringLiteral("Offset on %1").arg(m_printer)
                         : QStringLiteral("Offset: no printer is set up on this computer"));
    const QPointF offset = PrintMemory::calibration(m_printer);
    // Without the blockers, setting the first box would call keep(), which would store the new
    // printer's right offset together with the down offset still showing for the old one.
    const QSignalBlocker blockRight(m_right), blockDown(m_down);
    m_right->setValue(offset.x());
    m_down->setValue(offset.y());
    // Without a printer name there is nothing to keep an offset for.
    m_right->setEnabled(any);
    m_down->setEnabled(any);
}

void CalibrationFields::keep()
{
    PrintMemory::setCalibration(m_printer, {m_right->value(), m_down->value()});
}
