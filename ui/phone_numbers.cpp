/*
 * Passes phone text from pages to the shared rules, with an empty string for no result.
 */
#include "phone_numbers.h"

#include "phone_number.h"

QString PhoneNumbers::normalized(const QString &typed) const
{
    return normalizedPhone(typed).value_or(QString());
}

QString PhoneNumbers::invalidText() const
{
    return InvalidPhoneNumber::message();
}
