// What the window and the pages show of the application itself: its title, version and logo.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSize>
#include <QString>
#include <QUrl>

class AppInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QUrl logoSource READ logoSource CONSTANT)
    Q_PROPERTY(QSize windowSize READ windowSize CONSTANT)

public:
    using QObject::QObject;

    static QString title();
    // "v<version> (build <number>)"
    static QString versionText();
    // The logo installed beside the executable; empty when it is missing.
    static QUrl logoSource();
    static QSize windowSize();
    // The folder of installed assets beside the executable.
    static QString assetsDir();
};
