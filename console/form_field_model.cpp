/*
 * Keeps the form's field definitions in a list and their values in a separate map keyed by field
 * id, so an edit replaces one map entry and leaves the definitions as they were loaded. reset()
 * swaps both inside one model reset, setValue() then edits single entries, and data() joins the
 * two again through the id of the row's field.
 */
#include "form_field_model.h"

FormFieldModel::Kind FormFieldModel::kindOf(const FormField &field)
{
    // The match is exact and case-sensitive: "DATE" gives Date, while "date" falls through to
    // Text.
    if (field.type == QLatin1String("LABEL")) return Kind::Label;
    if (field.type == QLatin1String("LIST")) return Kind::List;
    if (field.type == QLatin1String("TEXTAREA")) return Kind::TextArea;
    if (field.type == QLatin1String("DATE")) return Kind::Date;
    return Kind::Text;
}

int FormFieldModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant FormFieldModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const FormField &field = m_fields.at(index.row());
    switch (role) {
    case FieldIdRole:
        return QString::number(field.id);
    case LabelRole:
        return field.label;
    case KindRole:
        return QVariant::fromValue(kindOf(field));
    case OptionsRole:
        return field.options;
    case IsInputRole:
        return field.isInput();
    case ValueRole:
        // A field without an entry reads as an empty string, not as an invalid QVariant.
        return m_values.value(field.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> FormFieldModel::roleNames() const
{
    return {{FieldIdRole, "fieldId"}, {LabelRole, "label"},     {KindRole, "kind"},
            {OptionsRole, "options"}, {IsInputRole, "isInput"}, {ValueRole, "value"}};
}

void FormFieldModel::reset(QList<FormField> fields, QMap<qint64, QString> values)
{
    beginResetModel();
    m_fields = std::move(fields);
    m_values = std::move(values);
    endResetModel();
}

bool FormFieldModel::setValue(qint64 fieldId, const QString &value)
{
    for (int row = 0; row < m_fields.size(); ++row) {
        if (m_fields.at(row).id != fieldId) continue;
        // value() gives an empty string for a missing entry too, so contains() is needed for a
        // first "" to be stored and count as a change.
        if (m_values.contains(fieldId) && m_values.value(fieldId) == value) return false;
        m_values[fieldId] = value;
        emit dataChanged(index(row), index(row), {ValueRole});
        return true;
    }
    return false;
}
