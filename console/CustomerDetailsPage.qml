pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Console

Page {
    id: page
    required property CustomerDetailsScreen screen

    header: TitleBar {
        title: "Dados do cliente"
        showBack: true
        onBack: page.screen.close()
        IconButton { color: Theme.onPrimary; glyph: "\ue165"; name: "Diminuir texto"; onClicked: page.screen.smaller() }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: page.screen.scaleText
            font.pixelSize: 12 * Theme.textScale
            color: Theme.onPrimary
            Accessible.name: "Tamanho do texto " + text
        }
        IconButton { color: Theme.onPrimary; glyph: "\ue245"; name: "Aumentar texto"; onClicked: page.screen.larger() }
        IconButton {
            color: Theme.onPrimary
            glyph: "\ue14d"
            name: "Copiar tudo"
            enabled: page.screen.rows.count > 0
            onClicked: page.screen.copyAll()
        }
    }

    PlainLabel {
        anchors.centerIn: parent
        visible: page.screen.rows.count === 0
        text: "Sem dados do cliente"
        opacity: 0.55
    }

    // One Tab stop: the arrows walk the lines, Enter copies one, Tab goes on to its "Copiar".
    KeyedListView {
        id: lines
        anchors.fill: parent
        visible: page.screen.rows.count > 0
        model: page.screen.rows
        clip: true
        delegate: ListRow {
            id: entry
            required property string label
            required property string value
            required property int index
            width: ListView.view.width
            padding: 14
            readonly property real base: 14 * page.screen.scale * Theme.textScale
            contentItem: RowLayout {
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainLabel {
                        text: entry.label.toUpperCase()
                        font.weight: Font.Bold
                        font.letterSpacing: 0.6
                        font.pixelSize: 0.72 * entry.base
                        color: Theme.primary
                    }
                    TextEdit {
                        Layout.fillWidth: true
                        text: entry.value
                        readOnly: true
                        textFormat: TextEdit.PlainText
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.weight: Font.DemiBold
                        font.pixelSize: entry.base
                        color: Theme.onSurface
                    }
                }
                RowButton {
                    row: entry
                    glyph: "\ue14d"
                    size: 18
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.75)
                    name: "Copiar"
                    Accessible.name: "Copiar " + entry.label
                    onClicked: page.screen.copy(entry.label, entry.value)
                }
            }
            onClicked: page.screen.copy(entry.label, entry.value)
            Accessible.name: entry.label + ": " + entry.value
            Accessible.onPressAction: clicked()

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.outline
                opacity: 0.25
            }
        }
    }

    // Opened to be read: the keyboard starts on the first line.
    Component.onCompleted: lines.forceActiveFocus(Qt.TabFocusReason)
}
