import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
                font.pixelSize: 15
                Accessible.role: Accessible.Heading
            }
        }
        PlainLabel {
            text: "Preencha e salve a tabulacao."
            font.pixelSize: 12
            opacity: 0.6
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: box.form && box.form.loading
            indeterminate: true
        }

        // The field kinds are components inside the delegate, made by its loader; Qt 6.4's linter
        // cannot resolve ids across them (they resolve at run time) and bound components cannot be
        // made by a loader there.
        // qmllint disable unqualified
        Repeater {
            model: box.form && !box.form.loading ? box.form.fields : null
            delegate: Loader {
                id: fieldLoader
                required property string fieldId
                required property string label
                required property int kind
                required property var options
                required property string value
                Layout.fillWidth: true
                Layout.topMargin: 4
                sourceComponent: kind === FormFieldModel.Label ? labelField
                               : kind === FormFieldModel.List ? listField
                               : kind === FormFieldModel.TextArea ? areaField : textField

                Component {
                    id: labelField
                    PlainLabel {
                        text: fieldLoader.label
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                }
                Component {
                    id: listField
                    ColumnLayout {
                        spacing: 0
                        PlainLabel { text: fieldLoader.label; font.pixelSize: 12; opacity: 0.7 }
                        ComboBox {
                            id: choice
                            objectName: "formField_" + fieldLoader.fieldId
                            Layout.fillWidth: true
                            model: fieldLoader.options
                            currentIndex: model.indexOf(fieldLoader.value)
                            onActivated: index => box.form.setValue(fieldLoader.fieldId, textAt(index))
                            // The chosen option as plain text; the box itself carries the name, so
                            // no unnamed inner field reaches a screen reader.
                            contentItem: PlainLabel {
                                leftPadding: 12
                                text: choice.displayText
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                Accessible.ignored: true
                            }
                            delegate: ItemDelegate {
                                id: option
                                required property string modelData
                                required property int index
                                width: ListView.view ? ListView.view.width : implicitWidth
                                text: modelData
                                highlighted: ListView.view ? ListView.view.currentIndex === index : false
                                contentItem: PlainLabel {
                                    text: option.text
                                    elide: Text.ElideRight
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                            Accessible.name: fieldLoader.label
                        }
                    }
                }
                // Backend captions go in plain labels above the fields: a placeholder would
                // interpret markup in them.
                Component {
                    id: areaField
                    ColumnLayout {
                        spacing: 0
                        PlainLabel { text: fieldLoader.label; font.pixelSize: 12; opacity: 0.7; Accessible.ignored: true }
                        TextArea {
                            objectName: "formField_" + fieldLoader.fieldId
                            Layout.fillWidth: true
                            text: fieldLoader.value
                            wrapMode: TextEdit.Wrap
                            implicitHeight: Math.max(contentHeight + topPadding + bottomPadding, 96)
                            enabled: !box.form.saving
                            onTextChanged: if (activeFocus) box.form.setValue(fieldLoader.fieldId, text)
                            Accessible.name: fieldLoader.label
                        }
                    }
                }
                Component {
                    id: textField
                    ColumnLayout {
                        spacing: 0
                        PlainLabel { text: fieldLoader.label; font.pixelSize: 12; opacity: 0.7; Accessible.ignored: true }
                        TextField {
                            objectName: "formField_" + fieldLoader.fieldId
                            Layout.fillWidth: true
                            placeholderText: fieldLoader.kind === FormFieldModel.Date ? "aaaa-mm-dd" : ""
                            text: fieldLoader.value
                            enabled: !box.form.saving
                            onTextEdited: box.form.setValue(fieldLoader.fieldId, text)
                            Accessible.name: fieldLoader.label
                        }
                    }
                }
            }
        }

        // qmllint enable unqualified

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
