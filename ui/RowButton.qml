import QtQuick
import Norvi.Ui

// A button on a list's row: a Tab stop while its row is the list's current one (Tab goes from the
// row to its buttons and on out of the list), and Shift+Tab from its first button goes back to the
// row, which Qt's chain would pass over (the list is an ancestor of the button).
IconButton {
    id: button
    required property Item row

    activeFocusOnTab: row.ListView.view ? row.ListView.isCurrentItem : true
    Keys.onBacktabPressed: event => {
        const view = row.ListView.view
        if (!view || !row.ListView.isCurrentItem || holds(button.nextItemInFocusChain(false))) {
            event.accepted = false
            return
        }
        row.forceActiveFocus(Qt.BacktabFocusReason)
        if (view.ringCurrent)
            view.ringCurrent()
    }
    function holds(item: Item): bool {
        for (let at = item; at; at = at.parent)
            if (at === row)
                return true
        return false
    }
}
