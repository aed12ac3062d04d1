// Collects QML warnings while alive, so a page test can require none.
#pragma once

#include <QStringList>

class QmlWarnings
{
public:
    QmlWarnings();
    ~QmlWarnings();
    QStringList take();
};
