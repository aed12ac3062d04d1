// Phone numbers as the agent types them, reduced to what the backend and the engine dial.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// The typed number holds something that is not a digit; what() is the text a screen shows.
class InvalidPhoneNumber : public std::runtime_error
{
public:
    InvalidPhoneNumber();
    static QString message();
};

// Blanks, parentheses, hyphens and dots go; one leading "+" stays. Nothing when anything else is
// left (letters, a "+" inside the number) or no digit at all.
std::optional<QString> normalizedPhone(const QString &typed);

// The same, for screens that report failures as exceptions: throws InvalidPhoneNumber.
QString requirePhone(const QString &typed);

// Only the ASCII digits, in order: two spellings of one number (a phone, a CNPJ) compare equal.
QString asciiDigits(const QString &text);
