import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Admin

Page {
    id: page
    required property RamalDidScreen screen

    header: TitleBar {
        title: "CallerID / DID do ramal"
        showBack: true
        onBack: page.screen.close()
        IconButton {
            objectName: "refreshButton"
            glyph: "\ue5d5"
            // Not "Atualizar": that is the save button's word here.
            name: "Recarregar"
            color: Theme.onPrimary
            enabled: !page.screen.loader.loading
            onClicked: page.screen.loader.refresh()
        }
    }

    Spinner {
        anchors.centerIn: parent
        visible: page.screen.loader.loading
        running: visible
    }

    Flickable {
        anchors.fill: parent
        visible: !page.screen.loader.loading
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 14

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.5)
                RowLayout {
                    id: info
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Icon { glyph: "\ue0bc"; size: 28; color: Theme.primary; Accessible.ignored: true }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: "Ramal " + page.screen.extension
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        PlainLabel {
                            objectName: "didStatus"
                            Layout.fillWidth: true
                            text: page.screen.statusLine
                            wrapMode: Text.Wrap
                            color: page.screen.hasDid ? Theme.success : Theme.onSurfaceVariant
                        }
                    }
                }
            }

            LabeledField {
                id: numberField
                objectName: "didField"
                Layout.fillWidth: true
                label: "Número / DID"
                placeholder: "Ex: 3432112270"
                helper: "Um número só: sai binando nele e as ligações pra ele tocam neste ramal."
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.screen.number
                onEdited: (text) => page.screen.number = text
                onAccepted: page.screen.save()
            }

            ErrorText {
                objectName: "didError"
                Layout.fillWidth: true
                text: page.screen.action.error
            }

            PrimaryButton {
                objectName: "saveButton"
                Layout.fillWidth: true
                text: page.screen.saveLabel
                glyph: "\ue161"
                busy: page.screen.action.busy
                busyKeepsLabel: true
                enabled: !page.screen.action.busy
                onClicked: page.screen.save()
            }

            OutlinedButton {
                objectName: "clearButton"
                Layout.fillWidth: true
                visible: page.screen.hasDid
                text: "Remover configuração"
                glyph: "\ue872"
                accent: Theme.error
                enabled: !page.screen.action.busy
                onClicked: page.screen.clear()
            }
        }
    }

    Component.onCompleted: numberField.field.forceActiveFocus()
}
