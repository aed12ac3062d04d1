// The Portuguese texts of transport failures and time-outs, shown after a screen's prefix.
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <chrono>

// What went wrong on the wire, short, as the agent reads it ("o servidor recusou a conexao").
QString networkErrorText(QNetworkReply::NetworkError error);

// No answer within `timeout`. A request that changes something may still have taken effect.
QString noAnswerText(std::chrono::milliseconds timeout, const QByteArray &method);

// A download that stopped receiving for `timeout` after it had started.
QString stalledText(std::chrono::milliseconds timeout);

// "30 s", "0,5 s": the time-out as it was used.
QString secondsText(std::chrono::milliseconds timeout);
