pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Norvi.Ui
import Norvi.Console

// The call's disposition form: its fields, and "Salvar tabulacao".
Rectangle {
    id: box
    property DispositionForm form
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.05)
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.4)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 6

        RowLayout {
            spacing: 8
            Icon { glyph: "\ue873"; size: 20; color: Theme.primary }
            PlainLabel {
                text: "Formulario da chamada"
                font.bold: true
                font.pixelSize: 15 * Theme.textScale
                Accessible.role: Accessible.Heading
            }
        }
        PlainLabel {
            text: "Preencha e salve a tabulacao."
            font.pixelSize: 12 * Theme.textScale
            opacity: 0.6
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: box.form && box.form.loading
            indeterminate: true
        }

        // One delegate per field kind.
        Repeater {
            model: box.form && !box.form.loading ? box.form.fields : null
            delegate: DelegateChooser {
                role: "kind"
                DelegateChoice {
                    roleValue: FormFieldModel.Label
                    PlainLabel {
                        required property string label
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        text: label
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                }
                DelegateChoice {
                    roleValue: FormFieldModel.List
                    ColumnLayout {
                        id: listField
                        required property string fieldId
                        required property string label
                        required property var options
                        required property string value
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 0
                        PlainLabel { text: listField.label; font.pixelSize: 12 * Theme.textScale; opacity: 0.7 }
                        PlainComboBox {
                            objectName: "formField_" + listField.fieldId
                            Layout.fillWidth: true
                            caption: listField.label
                            model: listField.options
                            currentIndex: model.indexOf(listField.value)
                            onActivated: index => box.form.setValue(listField.fieldId, textAt(index))
                        }
                    }
                }
                // Backend captions go in plain labels above the fields: a placeholder would
                // interpret markup in them.
                DelegateChoice {
                    roleValue: FormFieldModel.TextArea
                    ColumnLayout {
                        id: areaField
                        required property string fieldId
                        required property string label
                        required property string value
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 0
                        PlainLabel { text: areaField.label; font.pixelSize: 12 * Theme.textScale; opacity: 0.7; Accessible.ignored: true }
                        FormTextArea {
                            objectName: "formField_" + areaField.fieldId
                            Layout.fillWidth: true
                            text: areaField.value
                            implicitHeight: Math.max(contentHeight + topPadding + bottomPadding, 96)
                            enabled: !box.form.saving
                            onTextChanged: if (activeFocus) box.form.setValue(areaField.fieldId, text)
                            Accessible.name: areaField.label
                        }
                    }
                }
                // Text and date fields.
                DelegateChoice {
                    ColumnLayout {
                        id: textField
                        required property string fieldId
                        required property string label
                        required property int kind
                        required property string value
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 0
                        PlainLabel { text: textField.label; font.pixelSize: 12 * Theme.textScale; opacity: 0.7; Accessible.ignored: true }
                        TextField {
                            objectName: "formField_" + textField.fieldId
                            Layout.fillWidth: true
                            placeholderText: textField.kind === FormFieldModel.Date ? "aaaa-mm-dd" : ""
                            text: textField.value
                            enabled: !box.form.saving
                            onTextEdited: box.form.setValue(textField.fieldId, text)
                            Accessible.name: textField.label
                        }
                    }
                }
            }
        }

        PrimaryButton {
            objectName: "saveTabulacao"
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: box.form && !box.form.loading
            enabled: box.form && box.form.canSave
            text: "Salvar tabulacao"
            glyph: "\ue161"
            busy: box.form ? box.form.saving : false
            busyKeepsLabel: true
            onClicked: box.form.save()
        }
    }
}
