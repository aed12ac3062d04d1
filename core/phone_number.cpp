/*
 * Reduces typed text to what can be dialled, in one left-to-right pass that gives up at the first
 * character it can't place. requirePhone turns that empty result into an exception, while
 * asciiDigits skips whatever isn't a digit.
 */
#include "phone_number.h"

InvalidPhoneNumber::InvalidPhoneNumber() : std::runtime_error(message().toStdString()) {}

QString InvalidPhoneNumber::message()
{
    return QStringLiteral("Telefone invalido: use apenas numeros.");
}

namespace {
bool isSeparator(QChar c)
{
    return c.isSpace() || c == u'(' || c == u')' || c == u'-' || c == u'.';
}

// Only ASCII digits: QChar::isDigit also accepts other scripts' digits, which no dialler reads.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

std::optional<QString> normalizedPhone(const QString &typed)
{
    QString digits;
    bool plus = false;
    for (const QChar c : typed) {
        if (isSeparator(c)) continue;
        // The sign is kept in a flag, so digits stays empty until a real digit comes: "(+55) 11"
        // gives "+5511", while "++55" and "5+5" are refused below.
        if (c == u'+' && digits.isEmpty() && !plus) {
            plus = true;
            continue;
        }
        if (!isAsciiDigit(c)) return std::nullopt;
        digits.append(c);
    }
    if (digits.isEmpty()) return std::nullopt;
    return plus ? QStringLiteral("+") + digits : digits;
}

QString requirePhone(const QString &typed)
{
    const std::optional<QString> phone = normalizedPhone(typed);
    if (!phone) throw InvalidPhoneNumber();
    return *phone;
}

QString asciiDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (isAsciiDigit(c)) digits.append(c);
    return digits;
}
