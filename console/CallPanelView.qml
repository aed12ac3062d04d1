pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Console

// The customer of the current call: copyable rows and the call buttons.
ColumnLayout {
    id: panel
    property HomeScreen screen
    spacing: 6

    PlainLabel {
        text: "Dados do cliente"
        font.pixelSize: 16
        font.bold: true
        Accessible.role: Accessible.Heading
    }

    Repeater {
        model: panel.screen ? panel.screen.callPanel.rows : []
        delegate: ItemDelegate {
            id: rowItem
            required property var modelData
            Layout.fillWidth: true
            padding: 6
            contentItem: RowLayout {
                spacing: 8
                PlainLabel {
                    Layout.preferredWidth: 118
                    Layout.alignment: Qt.AlignTop
                    text: rowItem.modelData.label
                    color: Qt.rgba(0, 0, 0, 0.54)
                    font.pixelSize: 0.92 * 14 * panel.screen.callPanel.textScale
                }
                PlainLabel {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: rowItem.modelData.value
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * panel.screen.callPanel.textScale
                    font.weight: Font.Medium
                }
                Icon {
                    Layout.alignment: Qt.AlignTop
                    glyph: "\ue14d"
                    size: 16
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.7)
                }
            }
            onClicked: panel.screen.callPanel.copy(modelData.label, modelData.value)
            Accessible.name: modelData.label + ": " + modelData.value + ". Copiar"
            Accessible.onPressAction: clicked()
        }
    }

    Button {
        Layout.fillWidth: true
        visible: panel.screen && panel.screen.callPanel.detailsLabel !== ""
        text: panel.screen ? panel.screen.callPanel.detailsLabel : ""
        flat: true
        font.capitalization: Font.MixedCase
        icon.source: ""
        Material.foreground: Theme.primary
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: "transparent"
            border.color: Theme.primary
        }
        onClicked: panel.screen.callPanel.openCustomerDetails()
        Accessible.name: text
        Accessible.onPressAction: clicked()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Button {
            objectName: "hangUpButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Desligar"
            enabled: panel.screen && panel.screen.canHangUp
            onClicked: panel.screen.desligar()
            ToolTip.visible: hovered
            ToolTip.text: text + " (F8)"
            ToolTip.delay: 500
            highlighted: true
            font.capitalization: Font.MixedCase
            Material.accent: Theme.error
            Accessible.name: text
            Accessible.onPressAction: clicked()
        }
        Button {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            objectName: "transferButton"
            text: "Transferir"
            enabled: panel.screen && panel.screen.canTransfer
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: panel.screen.transfer()
            ToolTip.visible: hovered
            ToolTip.text: text + " (F7)"
            ToolTip.delay: 500
            Accessible.name: text + ", atalho F7"
            Accessible.onPressAction: clicked()
        }
    }
}
