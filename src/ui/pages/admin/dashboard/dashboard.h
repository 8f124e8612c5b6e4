#pragma once

#include "ui/pages/admin/admin_inner_screen.h"

// The administration area's placeholder screen at "/admin/dashboard".
class Dashboard : public AdminInnerScreen {
    Q_OBJECT
public:
    explicit Dashboard(const AppContext& context, QWidget* parent = nullptr);
};
