pragma ComponentBehavior: Bound

import QtQuick

// Takes the place of the style's elevation effect under Qt Quick's software renderer, which cannot
// run its shaders (the raised item vanished with its shadow): the item is drawn as it is, over a
// shadow of a few widening translucent rounded rectangles. Same properties as the style's effect.
// Loaded in place of the style's file, so it names no type of its own folder.
Item {
    id: effect
    property var source
    property int elevation: 0
    property bool fullWidth: false
    property bool fullHeight: false
    readonly property Item sourceItem: source ? source.sourceItem : null
    // Most raised backgrounds are rounded rectangles; anything else gets square corners.
    readonly property real cornerRadius: sourceItem instanceof Rectangle ? (sourceItem as Rectangle).radius : 0
    // Few rings keep the software renderer's overdraw small.
    readonly property int rings: elevation > 0 ? Math.min(6, elevation + 2) : 0
    readonly property real reach: Math.min(16, 2 + elevation * 1.5)

    Repeater {
        model: effect.rings
        Rectangle {
            required property int index
            readonly property real grow: effect.reach * (index + 1) / effect.rings
            x: effect.fullWidth ? 0 : -grow
            y: -grow + effect.reach * 0.35
            width: effect.width + (effect.fullWidth ? 0 : 2 * grow)
            height: effect.height + 2 * grow
            radius: effect.cornerRadius + grow
            color: "black"
            opacity: 0.2 / effect.rings
        }
    }
    ShaderEffectSource {
        anchors.fill: parent
        sourceItem: effect.sourceItem
    }
}
