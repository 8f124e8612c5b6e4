#pragma once

#include "models/date_time.h"
#include "models/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

// A file to upload: its name as picked and its bytes.
struct FilePart {
    QString fileName;
    QByteArray content;
    bool operator==(const FilePart&) const = default;
};

// An ordered map of form fields that becomes a multipart/form-data body.
// Text parts go out first, in map order, then the file parts. Values are held as
// the texts they are sent as: integers in decimal, date-times as DateTime::toText.
class MultipartForm {
public:
    struct Absent {
        bool operator==(const Absent&) const = default;
    };
    using Value = std::variant<Absent, QString, QStringList, FilePart>;
    struct Field {
        QString name;
        Value value;
    };

    // Starts from a record's JSON form: null is absent, a list gives one part per
    // element, any other value its text.
    static MultipartForm fromJson(const Json& object);

    // Sets a field; a name already present keeps its place.
    void set(const QString& name, Value value);
    void set(const QString& name, const QString& text) { set(name, Value(text)); }
    void set(const QString& name, int number) { set(name, Value(QString::number(number))); }
    void set(const QString& name, const DateTime& when) { set(name, Value(when.toText())); }
    void set(const QString& name, const std::vector<int>& numbers);

    const std::vector<Field>& fields() const { return m_fields; }

    QByteArray encode(const QByteArray& boundary) const;
    static QByteArray contentType(const QByteArray& boundary);
    static QByteArray newBoundary();

private:
    std::vector<Field> m_fields;
};
