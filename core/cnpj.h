// The Brazilian company number (CNPJ): 14 digits, the last two check digits of the first twelve.
#pragma once

#include <QString>

// Whether `digits` (only digits) is 14 long and its check digits are right.
bool cnpjCheckDigitsMatch(const QString &digits);
