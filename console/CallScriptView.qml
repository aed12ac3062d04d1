import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Console

// The campaign's call script beside the console.
Rectangle {
    id: panel
    required property HomeScreen screen
    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: "Script"

    // A thin line of the primary colour along the left edge.
    Rectangle {
        anchors.left: parent.left
        width: 1
        height: parent.height
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.30)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 4
                spacing: 10
                Icon { glyph: "\ue873"; size: 22; color: Theme.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    PlainLabel { text: "Script"; font.bold: true; font.pixelSize: 15 * Theme.textScale; Accessible.role: Accessible.Heading }
                    PlainLabel {
                        objectName: "scriptTitle"
                        Layout.fillWidth: true
                        visible: panel.screen.script.title !== ""
                        text: panel.screen.script.title
                        font.pixelSize: 11 * Theme.textScale
                        opacity: 0.6
                        elide: Text.ElideRight
                    }
                }
                IconButton {
                    objectName: "scriptClose"
                    glyph: "\ue5cd"
                    name: "Fechar script"
                    onClicked: panel.screen.script.close()
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(0, 0, 0, 0.12) }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Spinner {
                anchors.centerIn: parent
                visible: panel.screen.script.loading
                running: visible
            }
            PlainLabel {
                anchors.centerIn: parent
                visible: !panel.screen.script.loading && !panel.screen.script.hasText
                text: "Sem script nesta campanha."
                opacity: 0.55
            }
            ScrollView {
                id: scroller
                anchors.fill: parent
                anchors.margins: 16
                visible: !panel.screen.script.loading && panel.screen.script.hasText
                contentWidth: availableWidth
                TextEdit {
                    id: scriptBody
                    objectName: "scriptBody"
                    width: scroller.availableWidth
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: panel.screen.script.text
                    font.pixelSize: 15 * Theme.textScale
                    color: Theme.onSurface
                    selectionColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: panel.screen.script.text
                    TextLineHeight {
                        document: scriptBody.textDocument
                        percent: 155
                    }
                }
            }
        }
    }
}
