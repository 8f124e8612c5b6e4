/*
 * Builds the body of a multipart/form-data request from named fields. Fields come from a JSON
 * object or from single set calls, and encode writes them out as parts. The caller takes one
 * boundary from newBoundary and must give the same one to contentType and encode, or the receiver
 * cannot split the body.
 */
#include "core/service/multipart_form.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

namespace {

// A string is taken without its JSON quotes, which dump would add. Other values use their JSON
// text: 3 becomes "3" and true becomes "true".
QString jsonText(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get_ref<const std::string&>());
    return QString::fromStdString(v.dump());
}

// Line breaks and double quotes cannot stand in a quoted header parameter.
QByteArray escapeParameter(const QString& value)
{
    // The pair stands first in the pattern, so "\r\n" becomes one "%0D%0A" and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString escaped = value;
    escaped.replace(lineBreak, QStringLiteral("%0D%0A"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("%22"));
    return escaped.toUtf8();
}

bool isAscii(const QByteArray& bytes)
{
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would be negative there and pass
    // as less than 0x80.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void appendTextPart(QByteArray& out, const QByteArray& boundary, const QString& name, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=\"" + escapeParameter(name) + "\"\r\n";
    if (!isAscii(bytes))
        out += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: binary\r\n";
    out += "\r\n" + bytes + "\r\n";
}

void appendFilePart(QByteArray& out, const QByteArray& boundary, const QString& name, const FilePart& file)
{
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=\"" + escapeParameter(name) + "\"; filename=\""
        + escapeParameter(file.fileName) + "\"\r\n";
    out += "Content-Type: application/octet-stream\r\n";
    out += "\r\n" + file.content + "\r\n";
}

}  // namespace

MultipartForm MultipartForm::fromJson(const Json& object)
{
    MultipartForm form;
    for (const auto& [key, v] : object.items()) {
        const QString name = QString::fromStdString(key);
        // Absent keeps the field's place in the form, though encode writes nothing for it.
        if (v.is_null()) {
            form.set(name, Value(Absent{}));
        } else if (v.is_array()) {
            // An empty list leaves no texts, so such a field sends no part at all.
            QStringList texts;
            for (const Json& e : v)
                texts.append(jsonText(e));
            form.set(name, Value(texts));
        } else {
            form.set(name, Value(jsonText(v)));
        }
    }
    return form;
}

void MultipartForm::set(const QString& name, Value value)
{
    // A linear search keeps names unique while the vector keeps insertion order.
    auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const Field& f) { return f.name == name; });
    if (it != m_fields.end())
        it->value = std::move(value);
    else
        m_fields.push_back(Field{name, std::move(value)});
}

void MultipartForm::set(const QString& name, const std::vector<int>& numbers)
{
    // The numbers 3 and 7 become two parts with the same name, not one part "3,7".
    QStringList texts;
    for (int n : numbers)
        texts.append(QString::number(n));
    set(name, Value(texts));
}

QByteArray MultipartForm::encode(const QByteArray& boundary) const
{
    QByteArray out;
    // Two passes put the text parts before the files. An Absent value matches none of the branches
    // in either pass.
    for (const Field& f : m_fields) {
        if (const auto* text = std::get_if<QString>(&f.value))
            appendTextPart(out, boundary, f.name, *text);
        if (const auto* list = std::get_if<QStringList>(&f.value))
            for (const QString& text : *list)
                appendTextPart(out, boundary, f.name, text);
    }
    for (const Field& f : m_fields)
        if (const auto* file = std::get_if<FilePart>(&f.value))
            appendFilePart(out, boundary, f.name, *file);
    // The closing line is written even when no field produced a part.
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray MultipartForm::contentType(const QByteArray& boundary)
{
    // The boundary stands unquoted, which works because newBoundary uses only letters, digits and
    // hyphens.
    return "multipart/form-data; boundary=" + boundary;
}

QByteArray MultipartForm::newBoundary()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray boundary = "silverbrook-boundary-";
    // sizeof counts the terminating zero, so 63 - 1 = 62 and the index runs from 0 to 61. The
    // result has 21 + 32 = 53 characters, under the 70 that multipart allows.
    for (int i = 0; i < 32; ++i)
        boundary += alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))];
    return boundary;
}
