#include "api_key_text.h"

#include <QRegularExpression>

QString withoutApiKey(const QString &text)
{
    // Up to the next parameter, quote or blank: the key may be percent-encoded or not.
    static const QRegularExpression key(QStringLiteral("(apikey=)[^&\\s\"'<>]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString clean = text;
    clean.replace(key, QStringLiteral("\\1***"));
    return clean;
}
