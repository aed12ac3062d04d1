// What pages ask of the screen-reader bridge.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

class ScreenReader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Gives a password field its caption as the name a screen reader reads (see
    // PasswordFieldAccessible).
    Q_INVOKABLE void namePasswordField(QQuickItem *field);
};
