import QtQuick
import QtQuick.Controls
import Norvi.Ui

// A modal sheet rising from the bottom of the window for a dialog request. It takes the height
// its content needs (up to `maxShare` of the window) unless `openShare` sets one; with
// `draggable`, the handle resizes it between `minShare` and `maxShare`. Dragging the handle down
// past its least height, a click outside or Escape closes it.
Popup {
    id: sheet
    property var request: null
    property string name
    property real openShare: 0 // 0 = as tall as the content
    property real minShare: 0.3
    property real maxShare: 0.9
    property bool draggable: false
    // The height the content wants; content that fills the sheet (a list, a flickable) says it here.
    property real naturalHeight: body.childrenRect.height
    default property alias content: body.data
    readonly property real windowHeight: parent ? parent.height : 700
    property real dragHeight: -1
    // Where the keyboard goes as the sheet opens; by default the body's first control. Left on
    // the control behind, a screen reader would say nothing of the sheet.
    property Item firstFocus: null

    parent: Overlay.overlay
    x: 0
    y: windowHeight - height
    width: parent ? parent.width : 430
    height: {
        if (dragHeight >= 0) return dragHeight
        if (openShare > 0) return windowHeight * openShare
        return Math.min(naturalHeight + handle.height + topPadding + bottomPadding, windowHeight * maxShare)
    }
    modal: true
    focus: true
    visible: request !== null
    closePolicy: Popup.CloseOnPressOutside
    padding: 0
    topPadding: 6
    bottomPadding: 12
    onClosed: if (request) request.dismiss()
    onOpened: {
        // A field that asked for the keyboard keeps it, and what was typed while the sheet rose.
        if (!firstFocus && holds(body.Window.activeFocusItem))
            return
        const first = firstFocus ?? body.nextItemInFocusChain(true)
        if (holds(first))
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    function holds(item: Item): bool {
        for (let inside = item; inside; inside = inside.parent) {
            if (inside === body)
                return true
        }
        return false
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.windowHeight; duration: 200; easing.type: Easing.OutCubic }
    }

    background: Rectangle {
        color: Theme.surface
        radius: 20
        // Square lower corners: only the top of the sheet is rounded.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
    }

    // Made at once rather than deferred: the content alias reaches into it by id.
    contentItem: Item { // qmllint disable deferred-property-id
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.name

        Item {
            id: handle
            width: parent.width
            height: 18
            Rectangle {
                anchors.centerIn: parent
                width: 36; height: 4; radius: 2
                color: Qt.rgba(0, 0, 0, 0.2)
            }
            // Dragged down far enough, the sheet closes; a resizable one first shrinks to its least.
            DragHandler {
                target: null
                xAxis.enabled: false
                property real startHeight: 0
                onActiveChanged: {
                    if (active) {
                        startHeight = sheet.height
                        return
                    }
                    const atLeast = !sheet.draggable
                            || sheet.dragHeight <= sheet.windowHeight * sheet.minShare + 1
                    if (atLeast && translation.y > 60)
                        sheet.close()
                }
                onTranslationChanged: {
                    if (!active || !sheet.draggable) return
                    const wanted = startHeight - translation.y
                    sheet.dragHeight = Math.max(sheet.windowHeight * sheet.minShare,
                                                Math.min(sheet.windowHeight * sheet.maxShare, wanted))
                }
            }
        }

        Item {
            id: body
            anchors.top: handle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
