import QtQuick
import QtQuick.Controls
import Norvi

// The body of a page that shows a LoadedList: a spinner while it loads, the failure in red, the
// empty text dimmed, else the items drawn by `delegate` (each gets `modelData`).
Item {
    id: body
    required property LoadedList list
    property Component delegate
    property alias view: listView

    Spinner {
        objectName: "listSpinner"
        anchors.centerIn: parent
        visible: body.list.state === LoadedList.Loading
        running: visible
    }

    ErrorText {
        objectName: "listError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, body.width - 32)
        horizontalAlignment: Text.AlignHCenter
        text: body.list.state === LoadedList.Error ? body.list.error : ""
    }

    PlainLabel {
        objectName: "listEmpty"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, body.width - 32)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: body.list.state === LoadedList.Empty
        text: body.list.emptyText
        color: Theme.onSurfaceVariant
        Accessible.name: text
    }

    ListView {
        id: listView
        objectName: "listItems"
        anchors.fill: parent
        clip: true
        visible: body.list.state === LoadedList.Items
        model: visible ? body.list.items : []
        delegate: body.delegate
        ScrollBar.vertical: ScrollBar {}
    }
}
