#pragma once

#include "core/form/form_value.h"
#include "core/service/multipart_form.h"

#include <QString>
#include <variant>

// Reading a picked cover image for upload. The service takes PNG, JPEG and WebP
// pictures of up to 5 MiB; a file that is gone, unreadable, of another kind or larger
// than that is refused here,
// before anything is sent, with the error key its field shows a message for.
namespace CoverFile {

inline constexpr qint64 maxBytes = 5LL * 1024 * 1024;

inline const QString unreadable = QStringLiteral("unreadableFile");
inline const QString notAnImage = QStringLiteral("notAnImage");
inline const QString tooLarge = QStringLiteral("fileTooLarge");

// The file part, or the error key. Blocking: run it away from the UI thread.
std::variant<FilePart, QString> read(const PickedFile& file);

}  // namespace CoverFile
