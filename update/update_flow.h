// The interactive update: the check, the offer dialog, the progress dialog and the notices, shown
// on whichever screen asked. A flow runs on after its screen has gone; it then only stops showing.
#pragma once

#include "updater.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class Screen;

// What the progress dialog draws; it redraws on every change.
class UpdateProgress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the update flow")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(double value READ value NOTIFY changed)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)

public:
    using QObject::QObject;

    static QString title() { return QStringLiteral("Atualizando NORVI RADAVAZORO"); }
    QString status() const { return m_status; }
    double value() const { return m_value; }
    // No length announced (or nothing yet): an endless bar and "...".
    bool indeterminate() const { return m_value <= 0; }
    QString percentText() const;

    void setStatus(const QString &status);
    void setValue(double value);

signals:
    void changed();

private:
    QString m_status;
    double m_value = 0;
};

class UpdateFlow
{
public:
    // Dialog kinds, drawn by UpdateDialog.qml and UpdateProgressDialog.qml.
    static inline const QString kOfferKind = QStringLiteral("update");
    static inline const QString kProgressKind = QStringLiteral("updateProgress");

    explicit UpdateFlow(Updater updater);

    // Starts the whole flow on `screen` without waiting for it (the menu tile and buttons).
    static void start(Updater updater, Screen *screen);

    // Check, offer, and on "Atualizar" the download. Each flow runs on its own copy of this
    // object, so the caller need not keep it. One flow at a time in the process: a check while
    // another flow runs does nothing, so a second download never writes over the first's file.
    QCoro::Task<> check(QPointer<Screen> screen) const;
    // The download with its progress dialog; returns only when it failed (success ends the process).
    // Ignored, like a check, while another flow runs.
    QCoro::Task<> windowsUpdate(QPointer<Screen> screen, UpdateInfo info) const;
    // A 4-second notice on the screen, when it is still shown.
    static void snack(Screen *screen, const QString &text);

    Updater &updater() { return m_updater; }

private:
    static QCoro::Task<> checkOn(UpdateFlow flow, QPointer<Screen> screen);
    static QCoro::Task<> downloadOn(UpdateFlow flow, QPointer<Screen> screen, UpdateInfo info);
    static QCoro::Task<> download(UpdateFlow flow, QPointer<Screen> screen, UpdateInfo info);
    static QVariantMap offerParams(const UpdateInfo &info);

    static inline bool s_running = false;
    Updater m_updater;
};
