#pragma once

#include "core/form/form_group.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <functional>

class AdminFormScreen;
class CustomFormControl;
class HolderScope;

// The three kinds of record that the administrator knows by their name alone.
enum class NameKind { Category, Author, Publisher };

// What one kind's pair of name forms needs: texts, paths, the catalogue entry, its
// control's name (NameControl) and the calls into the kind's holder. The calls fill
// the screen's form from the record and read the record back through the kind's
// field table: the record's name in that control.
struct NameFormKind {
    QString createTitle;
    QString editTitle;
    FormEntry (CustomFormControl::*entry)();
    QLatin1StringView controlName;
    QString createdText;
    QString updatedText;

    // The controls its field table shows the record in (controlNamesOf).
    QStringList fieldControls;
    // The record named by `slug` loads into `screen`'s form.
    std::function<void(AdminFormScreen* screen, HolderScope&, const QString& slug)> load;
    // The record as `screen`'s form holds it is stored, or updated under `slug`.
    std::function<void(AdminFormScreen* screen, HolderScope&)> store;
    std::function<void(AdminFormScreen* screen, HolderScope&, const QString& slug)> update;
};

const NameFormKind& nameFormKind(NameKind kind);
