pragma ComponentBehavior: Bound

import QtQuick

// A soft drop shadow under a rounded card: a few widening rounded rectangles of low opacity.
Item {
    id: shadow
    property real radius: 12
    property int spread: 10
    property real strength: 0.05
    property real offsetY: 6

    Repeater {
        model: shadow.spread
        Rectangle {
            required property int index
            x: -index
            y: -index + shadow.offsetY
            width: shadow.width + 2 * index
            height: shadow.height + 2 * index
            radius: shadow.radius + index
            color: "black"
            opacity: shadow.strength * (1 - index / shadow.spread)
        }
    }
}
