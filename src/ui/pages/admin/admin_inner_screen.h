#pragma once

#include <QWidget>

class AdminAppbar;
class AppContext;
class QVBoxLayout;
class Sidebar;
class SidebarController;
class SidebarDrawer;

// The frame of every screen shown inside the administration shell: the titled
// AdminAppbar on top and, on a window narrower than 768 pixels, the administration
// sidebar as a drawer that slides in from the left when the app bar's leading button
// is pressed. From 768 up there is no drawer (the shell shows the sidebar); resizing
// across 768 switches between the two while the screen stays open.
//
// Usage: derive (or compose) and put the screen's content into body():
//
//     class CreateCategory : public AdminInnerScreen {
//     public:
//         explicit CreateCategory(const AppContext& context, QWidget* parent = nullptr)
//             : AdminInnerScreen(context, QStringLiteral("Create Category"), parent)
//         {
//             body()->addWidget(new CategoryForm(context, this));
//         }
//     };
//
// body() is a vertical layout without margins, 10 pixels below the app bar, that fills
// the rest of the screen. The drawer's sidebar uses the administration module's shared
// controller (Router::sidebarController()); a screen made outside the module has none.
class AdminInnerScreen : public QWidget {
    Q_OBJECT
public:
    AdminInnerScreen(const AppContext& context, const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return m_body; }
    AdminAppbar* appbar() const { return m_appbar; }
    const AppContext& context() const { return m_context; }

    // True on a mobile-width window while the module's sidebar controller exists.
    bool hasDrawer() const;
    bool isDrawerOpen() const;
    void openDrawer();
    void closeDrawer();
    // The drawer's sidebar, or null when the screen has no controller to show.
    Sidebar* drawerSidebar() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const AppContext& m_context;
    AdminAppbar* m_appbar;
    QVBoxLayout* m_body;
    SidebarDrawer* m_drawer = nullptr;
};
