#pragma once

#include "routes/route_table.h"

#include <QWidget>

class AppContext;

// Stands in for a screen that is not built yet: the title bar of its family and the
// screen's name (and path parameter) in the middle.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const AppContext& context, RouteMatch match, QWidget* parent = nullptr);

    const RouteMatch& match() const { return m_match; }

private:
    RouteMatch m_match;
};
