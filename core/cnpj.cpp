/*
 * Recomputes both check digits by weighted sums modulo 11; the second sum also covers the first
 * check digit.
 */
#include "cnpj.h"

bool cnpjCheckDigitsMatch(const QString &digits)
{
    if (digits.size() != 14) return false;
    const auto checkDigit = [&digits](int length) {
        int sum = 0;
        int weight = length - 7; // 5 for the first, 6 for the second, cycling down to 2 then from 9
        for (int i = 0; i < length; ++i) {
            sum += digits.at(i).digitValue() * weight;
            weight = weight == 2 ? 9 : weight - 1;
        }
        const int rest = sum % 11;
        // A sum of 102 leaves 3 and gives 8; a rest of 0 or 1 would give 11 or 10, not a single
        // digit, so both become 0.
        return rest < 2 ? 0 : 11 - rest;
    };
    return checkDigit(12) == digits.at(12).digitValue() && checkDigit(13) == digits.at(13).digitValue();
}
