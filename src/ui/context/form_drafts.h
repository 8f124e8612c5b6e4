#pragma once

#include "core/form/form_value.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The values of a form whose session ended before it was saved, kept for the window's
// run until the same screen is shown again after signing in. One draft at a time:
// the session ends on one screen.
class FormDrafts {
public:
    using Values = std::vector<std::pair<QString, FormValue>>;  // control name, value

    void keep(QString path, Values values)
    {
        m_path = std::move(path);
        m_values = std::move(values);
    }
    // The draft of `path`, once; nothing for any other path.
    std::optional<Values> take(const QString& path)
    {
        if (!m_values || path != m_path)
            return std::nullopt;
        return std::exchange(m_values, std::nullopt);
    }

private:
    QString m_path;
    std::optional<Values> m_values;
};
