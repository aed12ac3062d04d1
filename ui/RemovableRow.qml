import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui

// A list line with a title, a second line and a remove button at the right. The button only
// asks: the screen confirms with the agent (its confirm dialog) before it removes anything.
// The list walks its rows with the arrows; Delete on the row asks the same as the button.
Control {
    id: row
    property string glyph: "\ue892"
    property string title
    property string subtitle
    property bool removable: true
    signal removeRequested()

    implicitHeight: Math.max(content.implicitHeight + 20, 56)
    Accessible.role: Accessible.ListItem
    Accessible.name: subtitle !== "" ? title + ": " + subtitle : title
    focusPolicy: Qt.NoFocus
    Keys.onDeletePressed: if (row.removable) row.removeRequested()

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 12

        Icon {
            glyph: row.glyph
            size: 22
            color: Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel {
                Layout.fillWidth: true
                text: row.title
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            PlainLabel {
                Layout.fillWidth: true
                visible: text !== ""
                text: row.subtitle
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        RowButton {
            objectName: "removeButton"
            row: row
            glyph: "\ue872"
            name: "Remover"
            enabled: row.removable
            Accessible.name: "Remover " + row.title
            onClicked: row.removeRequested()
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.outline
        opacity: 0.25
    }
}
