#pragma once

#include "core/form/form_group.h"

#include <QString>
#include <functional>
#include <optional>

class AdminFormScreen;
class CustomFormControl;
class HolderScope;

// The three kinds of record that the administrator knows by their name alone.
enum class NameKind { Category, Author, Publisher };

// What one kind's pair of name forms needs: texts, paths, the catalogue entry and
// the calls into the kind's holder.
struct NameFormKind {
    QString createTitle;
    QString editTitle;
    FormEntry (CustomFormControl::*entry)();
    QString controlName;
    QString createdText;
    QString updatedText;
    QString listPath;

    // The record named by `slug` loads for `screen`, which gets its name (when it has one).
    std::function<void(AdminFormScreen* screen, HolderScope&, const QString& slug,
        std::function<void(const std::optional<QString>&)> onName)>
        load;
    std::function<void(AdminFormScreen* screen, HolderScope&, const QString& name)> store;
    std::function<void(AdminFormScreen* screen, HolderScope&, const QString& name, const QString& slug)> update;
};

const NameFormKind& nameFormKind(NameKind kind);
