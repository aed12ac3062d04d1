// The Portuguese texts of transport failures, shown after a screen's prefix.
#pragma once

#include <QNetworkReply>
#include <QString>

// What went wrong on the wire, short, as the agent reads it ("o servidor recusou a conexao").
QString networkErrorText(QNetworkReply::NetworkError error);
