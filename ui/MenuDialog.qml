pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi.Ui

// The console's menu: a bottom sheet of sections of tiles; answers the chosen tile's action key.
// A click outside, Escape or the handle dragged down dismisses it.
BottomSheet {
    id: sheet
    readonly property var sections: request ? request.params.sections : []
    name: "Menu"
    maxShare: 0.85
    naturalHeight: column.implicitHeight
    bottomPadding: 16

    component Tile: AbstractButton {
        id: tile
        required property var modelData
        readonly property color tint: modelData.danger ? Theme.error : Theme.primary
        width: 92
        implicitHeight: contentItem.implicitHeight + 12
        text: modelData.label
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        onClicked: sheet.request.resolve(modelData.action)
        // Enter picks the tile like Space; Left and Right walk the tiles like Shift+Tab and Tab.
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onLeftPressed: walk(false)
        Keys.onRightPressed: walk(true)
        function walk(forward: bool) {
            const next = nextItemInFocusChain(forward)
            if (next)
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        }
        FocusRing {
            target: tile.background
            shown: tile.visualFocus
            outset: 0
            targetRadius: 12
        }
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
                font.pointSize: 11.5 * 0.75 * Theme.textScale
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width
            spacing: 4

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
                        font.pixelSize: 11 * Theme.textScale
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
