/*
 * Presents the company object of a lookup answer as display text. The object is kept whole, and
 * title, subtitle and rows read it on demand through value, so they share one rule for what counts
 * as missing.
 */
#include "crm_company.h"

#include <QStringList>

std::optional<CrmCompany> CrmCompany::fromAnswer(const Json &result)
{
    const Json *found = jsonMember(result, "detalhe");
    if (!found || !found->is_object()) return std::nullopt;
    return CrmCompany{*found};
}

// Blank text counts as missing so that the callers' fallbacks apply; text that passes is returned
// untrimmed.
std::optional<QString> CrmCompany::value(const char *key) const
{
    const std::optional<QString> text = jsonOptionalText(detail, key);
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text;
}

QString CrmCompany::title() const
{
    return value("razao_social").value_or(QStringLiteral("Empresa"));
}

QString CrmCompany::subtitle() const
{
    return value("nome_fantasia").value_or(QString());
}

QList<std::pair<QString, QString>> CrmCompany::rows() const
{
    // Skips missing parts together with their separator: a city without "uf" stands alone, with no
    // trailing slash, and if every part is missing the result is empty.
    const auto joined = [this](std::initializer_list<const char *> keys, const QString &separator) {
        QStringList parts;
        for (const char *key : keys)
            if (const auto part = value(key)) parts.append(*part);
        return parts.join(separator);
    };
    const QList<std::pair<QString, QString>> all{
        {QStringLiteral("Situação"), value("situacao").value_or(QString())},
        {QStringLiteral("Email"), value("email").value_or(QString())},
        {QStringLiteral("Telefone"), value("telefone").value_or(QString())},
        {QStringLiteral("Cidade/UF"), joined({"cidade", "uf"}, QStringLiteral(" / "))},
        {QStringLiteral("Endereço"), joined({"logradouro", "numero", "bairro"}, QStringLiteral(", "))},
        {QStringLiteral("CEP"), value("cep").value_or(QString())}};
    QList<std::pair<QString, QString>> shown;
    // An empty value marks a row with nothing to show; the remaining rows keep the order of the
    // list above.
    for (const auto &row : all)
        if (!row.second.isEmpty()) shown.append(row);
    return shown;
}
