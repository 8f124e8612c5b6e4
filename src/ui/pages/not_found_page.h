#pragma once

#include <QWidget>

class AppContext;

// Shown for a path that matches no route, with a way back to the home screen.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundPage(const AppContext& context, QWidget* parent = nullptr);
};
