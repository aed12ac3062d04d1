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
        font.pixelSize: 16 * Theme.textScale
        font.bold: true
        Accessible.role: Accessible.Heading
    }

    // The keyboard on the first line, ringed as if Tab had brought it.
    function takeFocus() {
        if (rows.count > 0)
            rows.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
        else
            detailsButton.forceActiveFocus(Qt.TabFocusReason)
    }

    Repeater {
        id: rows
        model: panel.screen ? panel.screen.callPanel.rows : null
        delegate: ListRow {
            id: rowItem
            required property string label
            required property string value
            Layout.fillWidth: true
            padding: 6
            focusPolicy: Qt.StrongFocus // a line to copy is a Tab stop like any button
            contentItem: RowLayout {
                spacing: 8
                PlainLabel {
                    Layout.preferredWidth: 118
                    Layout.alignment: Qt.AlignTop
                    text: rowItem.label
                    color: Qt.rgba(0, 0, 0, 0.54)
                    font.pixelSize: 0.92 * 14 * panel.screen.callPanel.textScale * Theme.textScale
                }
                PlainLabel {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: rowItem.value
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * panel.screen.callPanel.textScale * Theme.textScale
                    font.weight: Font.Medium
                }
                Icon {
                    Layout.alignment: Qt.AlignTop
                    glyph: "\ue14d"
                    size: 16
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.7)
                }
            }
            FocusRing {
                target: rowItem
                shown: rowItem.visualFocus
                outset: -2
                targetRadius: 4
            }
            onClicked: panel.screen.callPanel.copy(label, value)
            Accessible.name: label + ": " + value + ". Copiar"
            Accessible.onPressAction: clicked()
        }
    }

    OutlinedButton {
        id: detailsButton
        objectName: "detailsButton"
        Layout.fillWidth: true
        visible: panel.screen && panel.screen.callPanel.detailsLabel !== ""
        text: panel.screen ? panel.screen.callPanel.detailsLabel : ""
        glyph: "\uea67"
        onClicked: panel.screen.callPanel.openCustomerDetails()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        PrimaryButton {
            objectName: "hangUpButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 44
            text: "Desligar"
            glyph: "\ue0b1"
            accent: Theme.error
            enabled: panel.screen && panel.screen.canHangUp
            onClicked: panel.screen.desligar()
            ToolTip.visible: hovered
            ToolTip.text: text + " (F8)"
            ToolTip.delay: 500
        }
        OutlinedButton {
            objectName: "transferButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Transferir"
            glyph: "\ue61c"
            enabled: panel.screen && panel.screen.canTransfer
            onClicked: panel.screen.transfer()
            ToolTip.visible: hovered
            ToolTip.text: text + " (F7)"
            ToolTip.delay: 500
            Accessible.name: text + ", atalho F7"
        }
    }
}
