#pragma once

#include "routes/route_table.h"

class AppContext;
class QWidget;

// Builds the screen a route shows, as a child of `parent`.
QWidget* buildScreen(const AppContext& context, const RouteMatch& match, QWidget* parent);
