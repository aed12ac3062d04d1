pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Norvi.Ui

// A row of mutually exclusive parts (label and icon each); the chosen part is filled and
// shows a check mark. `options`: [{ label, glyph }].
Item {
    id: root
    property var options: []
    property int currentIndex: 0
    signal picked(int index)

    implicitHeight: 44
    implicitWidth: 240

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.outline
        z: 2
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: root.options
            delegate: AbstractButton {
                id: part
                required property var modelData
                required property int index
                readonly property bool first: index === 0
                readonly property bool last: index === root.options.length - 1
                width: root.width / Math.max(1, root.options.length)
                height: root.height
                checked: index === root.currentIndex
                hoverEnabled: true
                readonly property color fillColor: checked ? Theme.secondaryContainer
                                                           : hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"

                background: Item {
                    // Rounded on the outer side only: a round rectangle plus a square half inside.
                    Rectangle {
                        anchors.fill: parent
                        radius: part.first || part.last ? height / 2 : 0
                        color: part.fillColor
                    }
                    Rectangle {
                        x: part.first ? parent.width / 2 : 0
                        width: part.first || part.last ? parent.width / 2 : parent.width
                        height: parent.height
                        color: part.fillColor
                    }
                    Rectangle {
                        visible: !part.last
                        anchors.right: parent.right
                        width: 1
                        height: parent.height
                        color: Theme.outline
                    }
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: part.checked ? "\ue5ca" : part.modelData.glyph
                            size: 18
                            color: part.checked ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
                        }
                        PlainLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: part.modelData.label
                            font.weight: Font.Medium
                            color: part.checked ? Theme.onPrimaryContainer : Theme.onSurface
                        }
                    }
                }
                FocusRing {
                    target: part
                    shown: part.visualFocus
                    outset: -3
                    targetRadius: part.first || part.last ? part.height / 2 : 0
                }
                onClicked: root.picked(index)

                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: checked
                Accessible.onPressAction: clicked()
                Accessible.onToggleAction: clicked()
            }
        }
    }
}
