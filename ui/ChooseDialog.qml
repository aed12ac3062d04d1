pragma ComponentBehavior: Bound

import QtQuick
import Norvi.Ui

ModalDialog {
    id: dialog
    title: request ? request.params.title : ""

    // The keyboard starts on the first option.
    KeyedListView {
        focus: true
        width: parent.width
        implicitHeight: Math.min(contentHeight, 360)
        clip: true
        model: dialog.request ? dialog.request.params.options : []
        delegate: ListRow {
            id: option
            required property string modelData
            required property int index
            width: ListView.view.width
            text: modelData
            readonly property string glyph: dialog.request && dialog.request.params.glyph
                                            ? dialog.request.params.glyph : ""
            // An optional icon before every option (`glyph` in the request).
            contentItem: Row {
                spacing: 12
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: option.glyph !== ""
                    glyph: option.glyph
                    size: 20
                    color: Theme.primary
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    width: option.availableWidth - (option.glyph !== "" ? 32 : 0)
                    text: option.text
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: dialog.request.resolve(index)
        }
    }
}
