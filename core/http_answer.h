// What an HTTP exchange gave back, before the frame judges it.
#pragma once

#include <QByteArray>

struct HttpAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};
