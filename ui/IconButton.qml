import QtQuick
import QtQuick.Controls
import Norvi.Ui

// A round icon-only button; `name` is its tooltip and what a screen reader says.
ToolButton {
    id: button
    property string glyph
    property string name
    property color color: Theme.onSurface
    property int size: 24

    contentItem: Icon {
        glyph: button.glyph
        size: button.size
        color: button.color
        opacity: button.enabled ? 1 : 0.45
    }
    FocusRing {
        target: button
        shown: button.visualFocus
        outset: -2
        targetRadius: Math.min(button.width, button.height) / 2
    }
    ToolTip.visible: hovered && name !== ""
    ToolTip.text: name
    ToolTip.delay: 600
    Accessible.name: name
    Accessible.onPressAction: clicked()
}
