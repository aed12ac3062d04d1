// A company as the CRM's CNPJ lookup details it (the answer's "detalhe"): the result card's title,
// subtitle and rows, and the contacts a registration sends.
#pragma once

#include "json_text.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct CrmCompany
{
    Json detail = Json::object();

    // The answer's "detalhe" when it is an object; none otherwise (the CNPJ is not known).
    static std::optional<CrmCompany> fromAnswer(const Json &result);

    // The member's text when present, not null and not blank.
    std::optional<QString> value(const char *key) const;
    QString title() const;    // "razao_social", else "Empresa"
    QString subtitle() const; // "nome_fantasia", else empty
    // The card's rows with a value, each a label and a value.
    QList<std::pair<QString, QString>> rows() const;
};
