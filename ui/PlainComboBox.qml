pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Norvi.Ui

// A drop-down whose items and shown choice are plain text (backend names may hold markup), named
// for a screen reader by `caption`. Its list opens below the box (above when there is no room),
// so a second click on the box does not land on the first entry.
ComboBox {
    id: box
    property string caption

    popup.y: box.height
    contentItem: PlainLabel {
        leftPadding: 12
        text: box.displayText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    FocusRing {
        target: box.background
        shown: box.visualFocus
        targetRadius: 2
    }
    delegate: ListRow {
        id: option
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: box.textAt(index)
        highlighted: box.highlightedIndex === index
        contentItem: PlainLabel {
            text: option.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Accessible.name: text
    }
    Accessible.name: box.caption
}
