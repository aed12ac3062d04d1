pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi

// The console's menu: a sheet sliding up from the bottom, sections of tiles; answers the
// chosen tile's action key. A click outside or Escape dismisses it.
Popup {
    id: sheet
    property var request: null
    readonly property var sections: request ? request.params.sections : []

    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 430
    height: Math.min(column.implicitHeight + topPadding + bottomPadding, parent ? parent.height * 0.85 : 600)
    modal: true
    focus: true
    visible: request !== null
    closePolicy: Popup.CloseOnPressOutside
    padding: 0
    topPadding: 10
    bottomPadding: 16
    onClosed: if (request) request.dismiss()

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 700; duration: 200; easing.type: Easing.OutCubic }
    }

    background: Rectangle {
        color: Theme.surface
        radius: 20
        // Square lower corners: only the top of the sheet is rounded.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
    }

    component Tile: AbstractButton {
        id: tile
        required property var modelData
        readonly property color tint: modelData.danger ? "#D32F2F" : Theme.primary
        width: 92
        implicitHeight: contentItem.implicitHeight + 12
        text: modelData.label
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        onClicked: sheet.request.resolve(modelData.action)
        background: Rectangle {
            radius: 12
            color: tile.hovered || tile.visualFocus ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
        }
        contentItem: Column {
            topPadding: 6
            spacing: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 46; height: 46; radius: 23
                color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.10)
                Icon { anchors.centerIn: parent; glyph: tile.modelData.glyph; size: 24; color: tile.tint }
            }
            PlainLabel {
                width: tile.width
                text: tile.text
                font.pointSize: 11.5 * 0.75
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    // A child of the popup's own content item (not a replacement of it), so ids inside resolve.
    Flickable {
        anchors.fill: parent
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: "Menu"
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width
            spacing: 4

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36; height: 4; radius: 2
                color: Qt.rgba(0, 0, 0, 0.2)
            }

            Repeater {
                model: sheet.sections
                delegate: Column {
                    id: sectionView
                    required property var modelData
                    width: parent ? parent.width : 0
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 10
                    spacing: 6
                    PlainLabel {
                        text: sectionView.modelData.title.toUpperCase()
                        font.pixelSize: 11
                        font.bold: true
                        font.letterSpacing: 0.8
                        color: Qt.rgba(0, 0, 0, 0.38)
                        Accessible.role: Accessible.Heading
                    }
                    Flow {
                        width: parent.width - 32
                        spacing: 4
                        Repeater {
                            model: sectionView.modelData.tiles
                            delegate: Tile {}
                        }
                    }
                }
            }
        }
    }
}
