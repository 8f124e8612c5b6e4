// The multipart encoder: whatever the field names, texts, file names and bytes,
// the body splits into exactly the parts the form holds, in order (texts first,
// then files), each with its bytes unchanged and a header no value can break out
// of.
//
// An input starting with '{' is a JSON object, read as a record's form is; any
// other input is a list of NUL-separated name/value pairs, where a name starting
// with '@' makes a file part.
#include "core/service/multipart_form.h"
#include "fuzz_check.h"
#include "models/decode_error.h"
#include "models/json_text.h"

namespace {

const QByteArray boundary = "silverbrook-boundary-fuzzFUZZfuzzFUZZfuzzFUZZfuzzFUZZ";

struct ExpectedPart {
    QString name;
    QByteArray content;
    std::optional<QString> fileName;
};

struct Expected {
    std::vector<ExpectedPart> texts;
    std::vector<ExpectedPart> files;
};

// What the body must hold, worked out from the form's fields.
Expected expectedParts(const MultipartForm& form)
{
    Expected out;
    for (const MultipartForm::Field& f : form.fields()) {
        if (const auto* text = std::get_if<QString>(&f.value))
            out.texts.push_back({f.name, text->toUtf8(), std::nullopt});
        else if (const auto* list = std::get_if<QStringList>(&f.value))
            for (const QString& t : *list)
                out.texts.push_back({f.name, t.toUtf8(), std::nullopt});
        else if (const auto* file = std::get_if<FilePart>(&f.value))
            out.files.push_back({f.name, file->content, file->fileName});
    }
    return out;
}

struct ParsedPart {
    QList<QByteArray> headers;
    QByteArray content;
};

// An independent reading of the body by the rules of multipart/form-data.
std::vector<ParsedPart> splitBody(const QByteArray& body)
{
    const QByteArray delimiter = "--" + boundary;
    std::vector<ParsedPart> parts;
    fuzzCheck(body.startsWith(delimiter), "the body starts with the boundary");
    qsizetype pos = delimiter.size();
    while (true) {
        if (body.mid(pos, 2) == "--") {
            fuzzCheck(body.mid(pos) == "--\r\n", "the closing boundary ends the body");
            return parts;
        }
        fuzzCheck(body.mid(pos, 2) == "\r\n", "a boundary line ends with CRLF");
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        fuzzCheck(headerEnd >= 0, "a part has a header block");
        ParsedPart part;
        part.headers = body.mid(pos, headerEnd - pos).split('\n');
        for (QByteArray& line : part.headers) {
            fuzzCheck(line.endsWith('\r') || &line == &part.headers.back(), "header lines end with CRLF");
            if (line.endsWith('\r'))
                line.chop(1);
        }
        const qsizetype contentStart = headerEnd + 4;
        const qsizetype next = body.indexOf("\r\n" + delimiter, contentStart);
        fuzzCheck(next >= 0, "a part is followed by a boundary");
        part.content = body.mid(contentStart, next - contentStart);
        parts.push_back(part);
        pos = next + 2 + delimiter.size();
    }
}

// The quoted value of `parameter` in a Content-Disposition line.
std::optional<QByteArray> quotedParameter(const QByteArray& line, const QByteArray& parameter)
{
    const QByteArray start = "; " + parameter + "=\"";
    const qsizetype at = line.indexOf(start);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + start.size();
    const qsizetype end = line.indexOf('"', from);
    fuzzCheck(end >= 0, "a quoted parameter is closed");
    return line.mid(from, end - from);
}

bool breaksAHeader(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('"'));
}

void checkPart(const ParsedPart& parsed, const ExpectedPart& expected)
{
    fuzzCheck(!parsed.headers.isEmpty(), "a part has headers");
    const QByteArray& disposition = parsed.headers.front();
    fuzzCheck(disposition.startsWith("Content-Disposition: form-data; name=\""), "the first header is the disposition",
        QString::fromUtf8(disposition));
    const auto name = quotedParameter(disposition, "name");
    fuzzCheck(name.has_value(), "the disposition names the field");
    if (!breaksAHeader(expected.name))
        fuzzCheck(*name == expected.name.toUtf8(), "a plain field name goes out unchanged", expected.name);
    const auto fileName = quotedParameter(disposition, "filename");
    fuzzCheck(fileName.has_value() == expected.fileName.has_value(), "only file parts have a file name");
    if (expected.fileName && !breaksAHeader(*expected.fileName))
        fuzzCheck(*fileName == expected.fileName->toUtf8(), "a plain file name goes out unchanged");
    for (qsizetype i = 1; i < parsed.headers.size(); ++i)
        fuzzCheck(parsed.headers[i].startsWith("Content-Type: ")
                || parsed.headers[i].startsWith("Content-Transfer-Encoding: "),
            "no value adds a header of its own", QString::fromUtf8(parsed.headers[i]));
    fuzzCheck(parsed.content == expected.content, "a part's bytes go out unchanged", expected.name);
}

MultipartForm formFromPairs(const QByteArray& input)
{
    MultipartForm form;
    const QList<QByteArray> tokens = input.split('\0');
    for (qsizetype i = 0; i + 1 < tokens.size(); i += 2) {
        const QString name = QString::fromUtf8(tokens[i]);
        if (name.startsWith(QLatin1Char('@')))
            form.set(name.mid(1), MultipartForm::Value(FilePart{name, tokens[i + 1]}));
        else
            form.set(name, QString::fromUtf8(tokens[i + 1]));
    }
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    MultipartForm form;
    if (input.startsWith('{')) {
        try {
            const Json object = parseJsonText(std::string_view(input.constData(), std::size_t(input.size())));
            if (!object.is_object())
                return 0;
            form = MultipartForm::fromJson(object);
        } catch (const Json::exception&) {
            return 0;
        } catch (const DecodeError&) {
            return 0;
        }
    } else {
        form = formFromPairs(input);
    }
    const Expected expected = expectedParts(form);
    // A value holding the boundary cannot be told apart from it; the real boundary
    // is random and never in a value.
    for (const auto* list : {&expected.texts, &expected.files})
        for (const ExpectedPart& part : *list)
            if (part.content.contains(boundary) || part.name.toUtf8().contains(boundary))
                return 0;
    const std::vector<ParsedPart> parts = splitBody(form.encode(boundary));
    fuzzCheck(parts.size() == expected.texts.size() + expected.files.size(), "one part per value");
    std::size_t i = 0;
    for (const ExpectedPart& text : expected.texts)
        checkPart(parts[i++], text);
    for (const ExpectedPart& file : expected.files)
        checkPart(parts[i++], file);
    return 0;
}
