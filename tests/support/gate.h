// Holds an answer back until the test lets it through: `co_await qCoro(gate, &Gate::opened)`.
#pragma once

#include <QObject>

class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};
