#pragma once

#include "models/calendar_date.h"
#include "models/json.h"

#include <QDate>
#include <QString>
#include <optional>

// A copy as a lend names it: which physical item went out.
struct CopyRef {
    std::optional<int> id;
    QString barcode;

    static CopyRef fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const CopyRef&) const = default;
};

// The open lend of a copy: who has it and until when.
struct CopyLend {
    std::optional<int> id;
    std::optional<int> userId;
    QString userName;
    std::optional<QDate> startDate;
    std::optional<QDate> dueDate;

    static CopyLend fromJson(const Json& json);
    bool operator==(const CopyLend&) const = default;
};

// The book a copy belongs to, as far as a copy names it.
struct CopyBook {
    std::optional<int> id;
    QString title;
    QString slug;

    static CopyBook fromJson(const Json& json);
    bool operator==(const CopyBook&) const = default;
};

// One physical item of a book, with its barcode.
struct Copy {
    enum class Status { Available, OnLoan, OnHoldShelf, Lost, Repair, Unknown };

    std::optional<int> id;
    QString barcode;
    std::optional<CopyBook> book;
    Status status = Status::Unknown;
    QString statusText;  // as the service wrote it, for a status this program does not know
    std::optional<QString> shelf;
    std::optional<CopyLend> lend;

    static Copy fromJson(const Json& json);
    bool operator==(const Copy&) const = default;

    static Status statusOf(const QString& text);
    static QString textOf(Status status);
};
