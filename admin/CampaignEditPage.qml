pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Admin

Page {
    id: page
    required property CampaignEditScreen screen

    header: TitleBar {
        title: page.screen.name
        showBack: true
        onBack: page.screen.close()
    }

    // A read-only outlined field that opens a picker when pressed.
    component PickTile: ItemDelegate {
        id: tile
        property string label
        property string value
        property string glyph: "\ue8b5"
        // Every tile as wide as its neighbour, whatever it shows: the rows line up.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 56
        // Delegates take no keyboard focus by default; these are the form's controls.
        focusPolicy: Qt.StrongFocus
        enabled: page.screen.editable
        Accessible.name: label + ": " + value
        Accessible.onPressAction: clicked()
        background: Rectangle {
            radius: 6
            color: "transparent"
            border.width: tile.activeFocus ? 2 : 1
            border.color: tile.activeFocus ? Theme.primary : Theme.outline
        }
        contentItem: RowLayout {
            spacing: 10
            Icon { glyph: tile.glyph; size: 20; color: Theme.onSurfaceVariant; Accessible.ignored: true }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                PlainLabel { Layout.fillWidth: true; text: tile.label; font.pixelSize: 11 * Theme.textScale; color: Theme.onSurfaceVariant }
                PlainLabel { Layout.fillWidth: true; text: tile.value; font.pixelSize: 15 * Theme.textScale; elide: Text.ElideRight }
            }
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
        contentHeight: form.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            Card {
                Layout.fillWidth: true
                implicitHeight: activeSwitch.implicitHeight + 16
                SwitchDelegate {
                    id: activeSwitch
                    objectName: "activeSwitch"
                    anchors.fill: parent
                    anchors.margins: 8
                    focusPolicy: Qt.StrongFocus
                    enabled: page.screen.editable
                    checked: page.screen.active
                    onCheckedChanged: if (checked !== page.screen.active) page.screen.active = checked
                    contentItem: ColumnLayout {
                        spacing: 0
                        PlainLabel { text: "Campanha ativa"; font.weight: Font.Medium }
                        PlainLabel { text: page.screen.activeText; font.pixelSize: 12 * Theme.textScale; color: Theme.onSurfaceVariant }
                    }
                    Accessible.name: "Campanha ativa"
                    Accessible.description: page.screen.activeText
                }
            }

            LabeledField {
                objectName: "retriesField"
                Layout.fillWidth: true
                label: "Tentativas de retorno"
                helper: "Quantas vezes o discador tenta o mesmo número"
                inputMethodHints: Qt.ImhDigitsOnly
                field.enabled: page.screen.editable
                text: page.screen.retries
                onEdited: (text) => page.screen.retries = text
            }

            PlainLabel { text: "Horário de funcionamento"; font.bold: true; Accessible.role: Accessible.Heading }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                PickTile { objectName: "startTime"; label: "Início"; value: page.screen.dailyStartText; onClicked: page.screen.pickTime(true) }
                PickTile { objectName: "endTime"; label: "Fim"; value: page.screen.dailyEndText; onClicked: page.screen.pickTime(false) }
            }

            PlainLabel { text: "Período (datas)"; font.bold: true; Accessible.role: Accessible.Heading }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                PickTile { objectName: "firstDate"; label: "De"; glyph: "\ue878"; value: page.screen.firstDateText; onClicked: page.screen.pickDate(true) }
                PickTile { objectName: "lastDate"; label: "Até"; glyph: "\ue878"; value: page.screen.lastDateText; onClicked: page.screen.pickDate(false) }
            }
            ErrorText {
                objectName: "rangeProblem"
                Layout.fillWidth: true
                text: page.screen.rangeProblem
            }

            PlainLabel { text: "Script / roteiro do agente"; font.bold: true; Accessible.role: Accessible.Heading }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Math.max(scriptArea.implicitHeight, 4 * 22 + 16), 8 * 22 + 16)
                FormTextArea {
                    id: scriptArea
                    objectName: "scriptField"
                    enabled: page.screen.editable
                    placeholderText: "Texto que o operador vê durante a chamada..."
                    text: page.screen.script
                    onTextChanged: if (text !== page.screen.script) page.screen.script = text
                    Accessible.name: "Script / roteiro do agente"
                }
            }

            ErrorText {
                objectName: "editError"
                Layout.fillWidth: true
                text: page.screen.action.error
            }

            OutlinedButton {
                objectName: "retryButton"
                Layout.fillWidth: true
                visible: !page.screen.loaded && !page.screen.loader.loading
                text: "Tentar novamente"
                glyph: "\ue5d5"
                onClicked: page.screen.retry()
            }

            PrimaryButton {
                objectName: "saveButton"
                Layout.fillWidth: true
                text: "Salvar alterações"
                glyph: "\ue161"
                busy: page.screen.action.busy
                busyKeepsLabel: true
                enabled: page.screen.editable
                onClicked: page.screen.save()
            }
        }
    }
}
