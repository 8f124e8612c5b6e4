/*
 * Maps the columns of a CSV file to import fields and builds JSON rows from its records.
 * guessMapping compares each header cell with lists of known names and gives one field index per
 * column; batches takes such a list, changed or not, and looks the indexes up in fields. The index
 * is the only link between the steps, so the same kind must be used throughout.
 */
#include "core/csv/import_rows.h"

#include <QJsonObject>

namespace {

struct Alias {
    const char* key;
    QStringList names;  // normalised header texts that mean the field
};

QString normalised(const QString& header)
{
    // Digits are kept because some names need them: "ISBN-13" becomes isbn13, and "Card No."
    // becomes cardno.
    QString out;
    for (const QChar c : header)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

QList<Alias> aliases(ImportRows::Kind kind)
{
    // Each list must keep the order of fields() for the same kind. guessMapping returns positions
    // in this list, and batches reads them as positions in that one, so an entry moved here alone
    // would send values under the wrong key.
    if (kind == ImportRows::Kind::Users)
        return {
            {"name", {u"name"_qs, u"fullname"_qs, u"reader"_qs, u"patron"_qs}},
            {"email", {u"email"_qs, u"mail"_qs, u"emailaddress"_qs}},
            {"address", {u"address"_qs, u"postaladdress"_qs, u"street"_qs}},
            {"card", {u"card"_qs, u"cardnumber"_qs, u"librarycard"_qs, u"cardno"_qs}},
        };
    return {
        {"title", {u"title"_qs, u"booktitle"_qs, u"name"_qs}},
        {"isbn", {u"isbn"_qs, u"isbn13"_qs, u"isbn10"_qs}},
        {"authors", {u"authors"_qs, u"author"_qs, u"writer"_qs, u"writers"_qs, u"by"_qs}},
        {"publisher", {u"publisher"_qs, u"publishers"_qs, u"publishedby"_qs}},
        {"categories", {u"categories"_qs, u"category"_qs, u"genre"_qs, u"genres"_qs, u"subject"_qs, u"subjects"_qs}},
        {"year", {u"year"_qs, u"published"_qs, u"publicationyear"_qs, u"yearpublished"_qs}},
        {"description", {u"description"_qs, u"summary"_qs, u"blurb"_qs}},
        {"copies", {u"copies"_qs, u"quantity"_qs, u"qty"_qs, u"numberofcopies"_qs}},
        {"barcodes", {u"barcodes"_qs, u"barcode"_qs}},
        {"shelf", {u"shelf"_qs, u"location"_qs, u"shelfmark"_qs}},
    };
}

}  // namespace

QList<ImportRows::Field> ImportRows::fields(Kind kind)
{
    if (kind == Kind::Users)
        return {{u"name"_qs, tr("Name")}, {u"email"_qs, tr("E-mail")}, {u"address"_qs, tr("Address")},
            {u"card"_qs, tr("Card number")}};
    return {{u"title"_qs, tr("Title")}, {u"isbn"_qs, tr("ISBN")}, {u"authors"_qs, tr("Authors")},
        {u"publisher"_qs, tr("Publisher")}, {u"categories"_qs, tr("Categories")}, {u"year"_qs, tr("Year")},
        {u"description"_qs, tr("Description")}, {u"copies"_qs, tr("Copies")}, {u"barcodes"_qs, tr("Barcodes")},
        {u"shelf"_qs, tr("Shelf")}};
}

QList<int> ImportRows::guessMapping(Kind kind, const QStringList& header)
{
    const QList<Alias> known = aliases(kind);
    QList<int> mapping;
    // Marks fields already given away. With "Title" and then "Name" in a book header, both mean
    // field 0, so the second column finds it taken and stays ignored.
    QList<bool> taken(known.size(), false);
    for (const QString& cell : header) {
        const QString name = normalised(cell);
        int field = ignored;
        for (int i = 0; i < known.size() && field == ignored; ++i)
            if (!taken.at(i) && known.at(i).names.contains(name))
                field = i;
        if (field != ignored)
            taken[field] = true;
        // Ignored columns get an entry too, so that a position in the mapping is still the
        // column's number.
        mapping.append(field);
    }
    return mapping;
}

QList<QJsonArray> ImportRows::batches(
    Kind kind, const QList<CsvReader::Record>& records, const QList<int>& mapping, int size)
{
    const QList<Field> known = fields(kind);
    QList<QJsonArray> out;
    for (qsizetype r = 1; r < records.size(); ++r) {  // the first record is the header
        const CsvReader::Record& record = records.at(r);
        // The line number goes in first and unconditionally, so a record with nothing but blank
        // cells still makes a row.
        QJsonObject row{{u"row"_qs, record.line}};
        // A record may be shorter or longer than the header: missing cells add nothing, and cells
        // beyond the mapping are dropped.
        for (qsizetype c = 0; c < record.fields.size() && c < mapping.size(); ++c) {
            const int field = mapping.at(c);
            // Trimming only decides whether the cell is blank; the text goes in untrimmed. If two
            // columns are mapped to one field, the later cell that is not blank replaces the
            // earlier one.
            if (field >= 0 && field < known.size() && !record.fields.at(c).trimmed().isEmpty())
                row.insert(known.at(field).key, record.fields.at(c));
        }
        // A new batch is begun only when a row needs it, so none is empty: 1200 rows at size 500
        // give 500, 500 and 200.
        if (out.isEmpty() || out.last().size() >= size)
            out.append(QJsonArray());
        out.last().append(row);
    }
    return out;
}
