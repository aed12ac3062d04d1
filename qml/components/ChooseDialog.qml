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
            // An optional icon before every option (`glyph` in the request).
            contentItem: Row {
                spacing: 12
                Icon {
                    id: optionIcon
                    anchors.verticalCenter: parent.verticalCenter
                    visible: optionIcon.glyph !== ""
                    glyph: dialog.request && dialog.request.params.glyph ? dialog.request.params.glyph : ""
                    size: 20
                    color: Theme.primary
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    width: option.availableWidth - (optionIcon.visible ? optionIcon.width + 12 : 0)
                    text: option.text
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Accessible.onPressAction: clicked()
            onClicked: dialog.request.resolve(index)
        }
    }
}
