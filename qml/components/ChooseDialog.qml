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
            required property string modelData
            required property int index
            width: ListView.view.width
            text: modelData
            Accessible.onPressAction: clicked()
            onClicked: dialog.request.resolve(index)
        }
    }
}
