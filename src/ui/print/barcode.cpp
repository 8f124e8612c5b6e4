#include "barcode.h"

#include <QPainter>

#include <zint.h>

#include <cmath>
#include <memory>

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

Code128 Code128::encode(const QString& text)
{
    Code128 code;
    if (text.isEmpty()) {
        code.error = QStringLiteral("There is no barcode to draw.");
        return code;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        code.error = QStringLiteral("The barcode could not be made.");
        return code;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;  // the text under the bars is drawn by the label itself, to fit its font
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->height = 1;
    const QByteArray data = text.toUtf8();
    const int encoded
        = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (encoded >= ZINT_ERROR) {
        code.error = QStringLiteral("The barcode \"%1\" could not be drawn: %2")
                         .arg(text, QString::fromLatin1(symbol->errtxt));
        return code;
    }
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        code.error = QStringLiteral("The barcode \"%1\" could not be drawn: %2")
                         .arg(text, QString::fromLatin1(symbol->errtxt));
        return code;
    }
    // zint's vector output is scaled so that one module is 2 units (scale 1 → X-dimension 2).
    const zint_vector* vector = symbol->vector;
    double minY = vector->height, maxY = 0;
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        minY = std::min<double>(minY, r->y);
        maxY = std::max<double>(maxY, r->y + r->height);
    }
    const double height = maxY > minY ? maxY - minY : 1;
    // Modules from the symbol's own width: quiet zones are 10 modules each side for Code 128.
    const double moduleUnits = vector->width / (symbol->width + 20.0);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        code.bars.append(
            QRectF(r->x / moduleUnits, (r->y - minY) / height, r->width / moduleUnits, r->height / height));
    code.modules = vector->width / moduleUnits;
    return code;
}

void Code128::paint(QPainter& painter, const QRectF& area) const
{
    if (!isValid() || area.isEmpty())
        return;
    double module = area.width() / modules;
    // On a printer of a few hundred dots per inch a module of 2.6 dots drawn as 2.6 gives bars of
    // 2 and 3 dots side by side, which scanners misread; whole dots keep every bar its width.
    if (module >= 1 && module < 12)
        module = std::floor(module);
    const double left = area.left() + (area.width() - module * modules) / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : bars)
        painter.drawRect(QRectF(left + bar.x() * module, area.top() + bar.y() * area.height(), bar.width() * module,
            bar.height() * area.height()));
    painter.restore();
}
