#pragma once

#include "routes/route_table.h"

class AppContext;
class QWidget;

// Builds the screen a route shows. Screens not built yet are placeholders.
QWidget* buildScreen(const AppContext& context, const RouteMatch& match);
