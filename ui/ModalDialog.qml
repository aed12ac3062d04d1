import QtQuick
import QtQuick.Controls
import Norvi.Ui

// The frame every dialog kind uses: modal, centred, dismissed by a click outside or Escape
// (Escape reaches the request through the application shortcut), unless the request is not
// dismissable.
Dialog {
    id: dialog
    property var request: null
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 380)
    modal: true
    focus: true
    visible: request !== null
    closePolicy: request && !request.dismissable ? Popup.NoAutoClose : Popup.CloseOnPressOutside
    // Titles may carry backend text: drawn plain, like every label.
    header: PlainLabel {
        text: dialog.title
        visible: dialog.title !== ""
        elide: Text.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16 * Theme.textScale
    }
    onClosed: if (request) request.dismiss()
}
