/*
 * Lets QML hand a password field over to PasswordFieldAccessible.
 */
#include "screen_reader.h"

#include "password_field_accessible.h"

void ScreenReader::namePasswordField(QQuickItem *field)
{
    PasswordFieldAccessible::adopt(field);
}
