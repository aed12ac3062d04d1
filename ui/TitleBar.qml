import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui

// The bar on top of a page: an optional back arrow, the title, and actions on the right
// (children of the bar go there).
ToolBar {
    id: bar
    property string title
    property bool showBack: false
    default property alias actions: actionRow.data
    signal back()

    Material.background: Theme.primary
    Material.foreground: Theme.onPrimary
    Material.elevation: 2
    // Taller when a large text size takes the title to a second line.
    implicitHeight: Math.max(56, titleRow.implicitHeight + 8)

    RowLayout {
        id: titleRow
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        IconButton {
            visible: bar.showBack
            glyph: "\ue5c4"
            name: "Voltar"
            color: Theme.onPrimary
            onClicked: bar.back()
        }
        PlainLabel {
            Layout.fillWidth: true
            text: bar.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.onPrimary
            font.pixelSize: 20 * Theme.textScale
            font.weight: Font.Medium
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
            spacing: 0
        }
    }
}
