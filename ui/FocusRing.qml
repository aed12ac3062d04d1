import QtQuick
import Norvi.Ui

// The ring around a control that the keyboard reached (bind `shown` to its visualFocus, so a
// mouse click leaves none): 2 px in the theme's ring colour, a thin light line inside it so it
// still shows on a fill of its own colour. `outset` > 0 draws it outside `target`, < 0 inside.
Rectangle {
    id: ring
    required property Item target
    property bool shown: false
    property real outset: 3
    property real targetRadius: 0

    // The target is the ring's parent or a sibling (a control's background).
    readonly property bool onParent: target === parent
    x: (target && !onParent ? target.x : 0) - outset
    y: (target && !onParent ? target.y : 0) - outset
    width: target ? target.width + 2 * outset : 0
    height: target ? target.height + 2 * outset : 0
    radius: Math.max(0, targetRadius + outset)
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, ring.radius - 2)
        color: "transparent"
        border.width: 1
        border.color: Theme.focusHalo
    }
}
