// One call of the agent's history as the backend reports it; every member may be missing.
#pragma once

#include "json_text.h"

#include <QList>
#include <QString>
#include <QStringList>

struct HistoryEntry
{
    qint64 id = 0; // 0 when missing or not a whole number
    QString phone;
    QString status;
    QString campaign;
    QString start; // start_time, else fecha_llamada, as sent
    QString duration;
    bool hasRecording = false;
    Json fields = Json::object(); // extra fields, in the order received

    static HistoryEntry fromJson(const Json &object);

    // At least one field whose text is not blank.
    bool hasFields() const;
    // The phone, or "(sem numero)".
    QString title() const;
    // Campaign, start, duration + "s" and status, the empty ones (and a duration "0") left out.
    QString subtitle() const;
    // The sheet's lines: each field's key and its value's text form, every field in order.
    QList<std::pair<QString, QString>> fieldLines() const;

    // How a status reads: "NOANSWER" failed; "SUCCESS", "ANSWER", "OK" went through; "FAIL", "BUSY",
    // "CONGESTION" failed; anything else says neither.
    enum class Outcome { Through, Failed, Other };
    static Outcome outcome(const QString &status);
};
