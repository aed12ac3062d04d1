/*
 * Builds an item from JSON without failing on absent fields, which become 0 or empty text.
 */
#include "call_info_item.h"

CallInfoItem CallInfoItem::fromJson(const Json &object)
{
    CallInfoItem item;
    item.id = jsonOptionalInteger(object, "id").value_or(0);
    item.campo = jsonOptionalText(object, "campo").value_or(QString());
    item.valor = jsonOptionalText(object, "valor").value_or(QString());
    return item;
}
