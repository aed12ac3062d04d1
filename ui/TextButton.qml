import QtQuick
import QtQuick.Controls
import Norvi.Ui

// A flat button with an icon and a label, for title bars and light actions.
ToolButton {
    id: button
    property string glyph
    property color color: Theme.primary

    font.capitalization: Font.MixedCase
    contentItem: Row {
        spacing: 6
        opacity: button.enabled ? 1 : 0.45
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.glyph !== ""
            glyph: button.glyph
            size: 20
            color: button.color
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.color
        }
    }
    FocusRing {
        target: button
        shown: button.visualFocus
        outset: -2
        targetRadius: 6
    }
    Accessible.name: text
    Accessible.onPressAction: clicked()
}
