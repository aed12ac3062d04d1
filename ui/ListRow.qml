import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A list's row: the style's row, with a flat tint while pressed, hovered or reached by the keyboard
// in place of the style's ripple. Qt Quick's software renderer draws every ripple into a picture of
// its row's size, kept while the row lives: a screen of rows held 7 MB and showed 30 ms later.
ItemDelegate {
    id: row
    background: Rectangle {
        implicitHeight: row.Material.delegateHeight
        color: row.highlighted ? row.Material.listHighlightColor : "transparent"
        Rectangle {
            anchors.fill: parent
            visible: row.enabled && (row.down || row.visualFocus || row.hovered)
            color: row.Material.rippleColor
        }
    }
}
