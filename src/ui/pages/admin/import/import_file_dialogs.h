#pragma once

#include <QString>
#include <functional>

class QWidget;

// The windows the import asks through: the file to read, where to save the refused
// rows. Neither blocks: each answers through `then`, with an empty path when the person
// cancelled. Tests put in their own.
class ImportFileDialogs {
public:
    virtual ~ImportFileDialogs() = default;

    virtual void askFileToRead(QWidget* parent, std::function<void(QString)> then);
    // Where to save a CSV file, and whether it starts with a byte-order mark.
    virtual void askFileToSave(QWidget* parent, const QString& suggested, std::function<void(QString, bool)> then);
};
