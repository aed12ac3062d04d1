// The disposition form's fields with the value of each, one row per field, for the form's
// repeater: a changed value updates its row only, so the field being typed in keeps its focus.
#pragma once

#include "form_field.h"

#include <QAbstractListModel>
#include <QMap>
#include <QQmlEngine>

class FormFieldModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the disposition form")

public:
    enum Role { FieldIdRole = Qt::UserRole + 1, LabelRole, KindRole, OptionsRole, IsInputRole, ValueRole };
    // How a field is drawn, from the backend's type: a caption, a choice, a text area, a date or
    // a line of text (any other type).
    enum class Kind { Text, Label, List, TextArea, Date };
    Q_ENUM(Kind)
    static Kind kindOf(const FormField &field);

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new form (the repeater rebuilds its controls).
    void reset(QList<FormField> fields, QMap<qint64, QString> values);
    void clear() { reset({}, {}); }
    // True when the value changed; false when it was already so or no field has that id.
    bool setValue(qint64 fieldId, const QString &value);

    const QList<FormField> &fields() const { return m_fields; }
    const QMap<qint64, QString> &values() const { return m_values; }

private:
    QList<FormField> m_fields;
    QMap<qint64, QString> m_values;
};
