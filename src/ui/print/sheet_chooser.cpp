/*
 * Lets the user pick a label sheet, either a preset or one set by hand in ten number boxes, and
 * hands it out as a LabelSheet. showSheet copies a sheet into the controls with their signals
 * blocked, sheet() reads the choice back, and update() brings the rest of the form in line before
 * it emits changed(). An edit to the sheet leads to update(); code that fills the controls through
 * showSheet has to call update() itself afterwards. Nothing is kept until the owner calls
 * remember().
 */
#include "sheet_chooser.h"

#include "print_memory.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

const QString customId = QStringLiteral("custom");

QDoubleSpinBox* millimetres(QWidget* parent, double maximum)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, maximum);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

}  // namespace

// The class declares m_custom before the number boxes, so it already exists when they take it as
// their parent.
SheetChooser::SheetChooser(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_preset(new QComboBox(this))
    , m_custom(new QWidget(this))
    , m_pageWidth(millimetres(m_custom, 1000))
    , m_pageHeight(millimetres(m_custom, 2000))
    , m_columns(new QSpinBox(m_custom))
    , m_rows(new QSpinBox(m_custom))
    , m_labelWidth(millimetres(m_custom, 1000))
    , m_labelHeight(millimetres(m_custom, 2000))
    , m_marginLeft(millimetres(m_custom, 500))
    , m_marginTop(millimetres(m_custom, 500))
    , m_gapX(millimetres(m_custom, 100))
    , m_gapY(millimetres(m_custom, 100))
    , m_problem(new QLabel(this))
{
    for (const LabelSheet& preset : m_options.presets)
        m_preset->addItem(preset.name, preset.id);
    // The custom entry must stay last: showSheet falls back to index count() - 1 when no entry has
    // the sheet's id.
    m_preset->addItem(QStringLiteral("Custom sheet"), customId);
    m_preset->setAccessibleName(QStringLiteral("Sheet"));
    m_columns->setRange(1, 20);
    m_rows->setRange(1, 40);

    auto* grid = new QGridLayout(m_custom);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, QWidget*>> fields{{QStringLiteral("Page width"), m_pageWidth},
        {QStringLiteral("Page height"), m_pageHeight}, {QStringLiteral("Columns"), m_columns},
        {QStringLiteral("Rows"), m_rows}, {QStringLiteral("Label width"), m_labelWidth},
        {QStringLiteral("Label height"), m_labelHeight}, {QStringLiteral("Left margin"), m_marginLeft},
        {QStringLiteral("Top margin"), m_marginTop}, {QStringLiteral("Gap between columns"), m_gapX},
        {QStringLiteral("Gap between rows"), m_gapY}};
    for (int i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(fields[i].first, m_custom);
        label->setBuddy(fields[i].second);
        fields[i].second->setAccessibleName(fields[i].first);
        // Two fields share a row, each as a label and its box: field 5, the label height, goes to
        // row 2, columns 2 and 3.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }

    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Sheet"), m_preset);
    form->addRow(m_custom);
    if (m_options.startAt) {
        m_startAt = new QSpinBox(this);
        m_startAt->setAccessibleName(QStringLiteral("Start at label"));
        form->addRow(QStringLiteral("Start at label"), m_startAt);
        // The start label is not part of the sheet, so a change to it is passed on without
        // update().
        connect(m_startAt, &QSpinBox::valueChanged, this, &SheetChooser::changed);
    }
    m_problem->setObjectName(QStringLiteral("fieldMessage"));
    m_problem->setWordWrap(true);
    form->addRow(m_problem);

    // A sheet kept for this kind goes before the first preset. With no presets, value(0) yields a
    // default LabelSheet instead of reading past the list.
    const auto kept = LabelSheet::fromText(PrintMemory::paper(m_options.kind));
    showSheet(kept ? *kept : m_options.presets.value(0));

    // A preset also fills the hidden boxes, so a later switch to the custom entry starts from its
    // numbers.
    connect(m_preset, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto preset = LabelSheets::preset(m_preset->currentData().toString()))
            showSheet(*preset);
        update();
    });
    for (auto* box :
        {m_pageWidth, m_pageHeight, m_labelWidth, m_labelHeight, m_marginLeft, m_marginTop, m_gapX, m_gapY})
        connect(box, &QDoubleSpinBox::valueChanged, this, &SheetChooser::update);
    for (auto* box : {m_columns, m_rows})
        connect(box, &QSpinBox::valueChanged, this, &SheetChooser::update);
    update();
}

void SheetChooser::showSheet(const LabelSheet& sheet)
{
    // Unblocked, each box set below would run update() and announce a sheet that mixes old and new
    // numbers.
    const QSignalBlocker blockPreset(m_preset);
    const int index = m_preset->findData(sheet.id);
    m_preset->setCurrentIndex(index >= 0 ? index : m_preset->count() - 1);
    const QList<std::pair<QDoubleSpinBox*, double>> values{{m_pageWidth, sheet.page.width()},
        {m_pageHeight, sheet.page.height()}, {m_labelWidth, sheet.label.width()}, {m_labelHeight, sheet.label.height()},
        {m_marginLeft, sheet.marginLeft}, {m_marginTop, sheet.marginTop}, {m_gapX, sheet.gapX}, {m_gapY, sheet.gapY}};
    for (const auto& [box, value] : values) {
        const QSignalBlocker block(box);
        box->setValue(value);
    }
    const QSignalBlocker blockColumns(m_columns), blockRows(m_rows);
    m_columns->setValue(sheet.columns);
    m_rows->setValue(sheet.rows);
}

LabelSheet SheetChooser::sheet() const
{
    // A preset comes from the lookup and not from the boxes, which round to two decimals.
    if (const auto preset = LabelSheets::preset(m_preset->currentData().toString()))
        return *preset;
    return {customId, QStringLiteral("Custom sheet"), {m_pageWidth->value(), m_pageHeight->value()}, m_columns->value(),
        m_rows->value(), {m_labelWidth->value(), m_labelHeight->value()}, m_marginLeft->value(), m_marginTop->value(),
        m_gapX->value(), m_gapY->value()};
}

int SheetChooser::startAt() const
{
    return m_startAt ? m_startAt->value() : 1;
}

void SheetChooser::remember() const
{
    // An unusable custom sheet leaves the paper kept earlier as it was.
    if (problem().isEmpty())
        PrintMemory::setPaper(m_options.kind, sheet().toText());
}

void SheetChooser::update()
{
    const bool custom = m_preset->currentData().toString() == customId;
    m_custom->setVisible(custom);
    const LabelSheet chosen = sheet();
    if (m_startAt) {
        // setRange pulls the value into the new range: a start of 30 becomes 24 on a sheet of 24
        // labels. The block keeps that from emitting changed() before the message below is up to
        // date.
        const QSignalBlocker block(m_startAt);
        m_startAt->setRange(1, std::max(1, chosen.labelsPerPage()));
    }
    m_problem->setText(chosen.problem());
    m_problem->setVisible(!m_problem->text().isEmpty());
    Q_EMIT changed();
}
