/*
 * Stores the role as a dynamic property on the widget, and an accessibility factory reads it back
 * when Qt asks for that widget's interface. Objects without the property get null, which leaves
 * them to Qt's other factories.
 */
#include "ui/widgets/support/accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* roleProperty = "silverbrookAccessibleRole";

QAccessibleInterface* widgetWithRole(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}
}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    // The initializer of a function static runs once, so the factory is installed a single time
    // however many widgets get a role.
    static const bool installed = [] {
        QAccessible::installFactory(widgetWithRole);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(roleProperty, int(role));
}
