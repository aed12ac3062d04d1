import QtQuick
import QtQuick.Controls
import Norvi.Ui

// A list whose rows the keyboard walks: Up and Down move the current row and give it the focus,
// Enter acts on it like Space or a click.
ListView {
    id: listView
    // One Tab stop for the rows themselves (they take no focus from Tab or a click); their
    // buttons keep theirs.
    activeFocusOnTab: true

    // The current row is ringed while the keyboard is on it: rows only get the focus from the
    // list (Tab into it, the arrows), never from a click; a click on a row's button ends it.
    readonly property bool rowFocused: currentItem !== null && currentItem.activeFocus
    property bool keyboardOnRow: false
    onRowFocusedChanged: if (!rowFocused) keyboardOnRow = false
    // Drawn among the rows (a Flickable's children go there), over the current one.
    FocusRing {
        target: listView.currentItem
        shown: listView.rowFocused && listView.keyboardOnRow
        outset: -2
        targetRadius: 4
    }

    // Tab into the list lands on the current row (its own focus follows the view's: looked at
    // once both settled).
    onActiveFocusChanged: {
        if (activeFocus)
            settle.restart()
        else if (currentItem)
            currentItem.focus = true // Tab back in lands on the row, not on the row's button it left from
    }
    Timer {
        id: settle
        interval: 0
        onTriggered: listView.ringCurrent()
    }
    function ringCurrent() {
        keyboardOnRow = rowFocused
    }

    // Up and Down move to the row above or below and give it the keyboard's focus; past the
    // first or last row (or in a list of one tall row) they scroll instead, as Page Up and Page
    // Down always do, so what lies below the window is reached without a pointer.
    function step(forward: bool) {
        const before = currentIndex
        if (forward)
            incrementCurrentIndex()
        else
            decrementCurrentIndex()
        if (currentIndex === before) {
            scrollBy(forward ? 48 : -48)
            return
        }
        if (currentItem) {
            currentItem.forceActiveFocus()
            ringCurrent()
        }
    }
    function scrollBy(dy: real) {
        const end = originY + Math.max(0, contentHeight - height)
        contentY = Math.max(originY, Math.min(end, contentY + dy))
    }
    Keys.onUpPressed: step(false)
    Keys.onDownPressed: step(true)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) {
            scrollBy((event.key === Qt.Key_PageDown ? 1 : -1) * height * 0.9)
            event.accepted = true
        }
    }
    // Enter acts on the focused row like Space and a click (a button in the row keeps its own).
    Keys.onReturnPressed: activateCurrent()
    Keys.onEnterPressed: activateCurrent()
    function activateCurrent() {
        const row = currentItem as ItemDelegate
        if (row && row.enabled && row.activeFocus)
            row.clicked()
    }
}
