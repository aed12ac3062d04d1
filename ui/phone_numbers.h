// Phone normalisation for pages: a field shows the number that will be sent as the agent types.
#pragma once

#include <QObject>
#include <QQmlEngine>

class PhoneNumbers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString invalidText READ invalidText CONSTANT)

public:
    explicit PhoneNumbers(QObject *parent = nullptr) : QObject(parent) {}

    // The number as it will be sent; empty when the text is not a phone number.
    Q_INVOKABLE QString normalized(const QString &typed) const;
    QString invalidText() const;
};
