import QtQuick
import QtQuick.Controls
import Norvi.Ui

// A button drawn as a rounded outline in its accent colour, with an optional icon.
Button {
    id: button
    property string glyph
    property color accent: Theme.primary
    readonly property color shownColor: enabled ? accent : Theme.outline

    flat: true
    font.capitalization: Font.MixedCase
    font.weight: Font.Medium
    leftPadding: 16
    rightPadding: 18

    background: Rectangle {
        implicitHeight: 40
        implicitWidth: 64
        y: button.topInset
        height: button.height - button.topInset - button.bottomInset
        radius: height / 2
        color: button.down ? Qt.rgba(button.accent.r, button.accent.g, button.accent.b, 0.16)
                           : button.hovered ? Qt.rgba(button.accent.r, button.accent.g, button.accent.b, 0.08)
                                            : "transparent"
        border.width: 1
        border.color: button.enabled ? button.accent : Qt.rgba(0, 0, 0, 0.16)
    }
    FocusRing {
        target: button.background
        shown: button.visualFocus
        targetRadius: button.background.height / 2
    }
    contentItem: Row {
        spacing: 6
        opacity: button.enabled ? 1 : 0.6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.glyph !== ""
            glyph: button.glyph
            size: 18
            color: button.shownColor
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.shownColor
        }
    }
    Accessible.name: text
    Accessible.onPressAction: clicked()
}
