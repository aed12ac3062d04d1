pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Norvi

ModalDialog {
    id: dialog
    title: request ? request.params.title : ""

    ListView {
        width: parent.width
        implicitHeight: Math.min(contentHeight, 360)
        clip: true
        model: dialog.request ? dialog.request.params.options : []
        delegate: ItemDelegate {
            id: option
            required property string modelData
            required property int index
            width: ListView.view.width
            text: modelData
            contentItem: PlainLabel {
                text: option.text
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            Accessible.onPressAction: clicked()
            onClicked: dialog.request.resolve(index)
        }
    }
}
