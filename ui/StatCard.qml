import QtQuick
import QtQuick.Layouts
import Norvi.Ui

// One figure with its caption, on a background tinted with its colour.
Rectangle {
    id: card
    property string label
    property string value
    property string glyph
    property color tint: Theme.primary

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.25)
    border.width: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 12
        spacing: 2
        Icon { glyph: card.glyph; size: 22; color: card.tint }
        PlainLabel {
            Layout.fillWidth: true
            text: card.value
            font.bold: true
            font.pixelSize: 20 * Theme.textScale
            color: card.tint
            elide: Text.ElideRight
        }
        PlainLabel {
            Layout.fillWidth: true
            text: card.label
            font.pixelSize: 12 * Theme.textScale
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
    }
}
