import QtQuick
import QtQuick.Controls
import Norvi.Ui

// The body of a page that shows rows read from the backend: a spinner while `tracker` loads, its
// failure in red, `emptyText` dimmed when there are no rows, else `model` drawn by `delegate`.
Item {
    id: body
    required property LoadTracker tracker
    property var model: []
    property int count: 0
    property string emptyText
    property Component delegate
    property string viewName: "listItems"
    property bool reuseItems: false
    property alias view: listView
    // For a page whose rows are what it is opened for: when they first show and the keyboard is
    // still on the page itself (no control taken yet), the list takes it.
    property bool takesFocusWhenShown: false

    readonly property bool settled: !body.tracker.loading && body.tracker.error === ""

    Spinner {
        objectName: "listSpinner"
        anchors.centerIn: parent
        visible: body.tracker.loading
        running: visible
    }

    ErrorText {
        objectName: "listError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, body.width - 32)
        horizontalAlignment: Text.AlignHCenter
        text: body.tracker.loading ? "" : body.tracker.error
    }

    PlainLabel {
        objectName: "listEmpty"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, body.width - 32)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: body.settled && body.count === 0
        text: body.emptyText
        color: Theme.onSurfaceVariant
        Accessible.name: text
    }

    KeyedListView {
        id: listView
        objectName: body.viewName
        anchors.fill: parent
        clip: true
        visible: body.settled && body.count > 0
        model: visible ? body.model : []
        delegate: body.delegate
        reuseItems: body.reuseItems
        ScrollBar.vertical: ScrollBar {}
        onVisibleChanged: if (visible && body.takesFocusWhenShown && body.keyboardOnPage()) forceActiveFocus()
    }

    function keyboardOnPage(): bool {
        const focused = body.Window.activeFocusItem
        for (let at = body.parent; at; at = at.parent)
            if (at === focused)
                return true
        return false
    }
}
