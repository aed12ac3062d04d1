import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui

// A wait the agent can still walk away from: a spinner, a text and "Fechar". A click outside
// does not close it; Escape does. Whoever asked closes it when the wait ends.
ModalDialog {
    id: dialog
    closePolicy: Popup.NoAutoClose

    RowLayout {
        width: parent.width
        spacing: 14
        Spinner { running: true }
        PlainLabel {
            Layout.fillWidth: true
            text: dialog.request ? dialog.request.params.text : ""
            wrapMode: Text.Wrap
        }
    }

    footer: DialogFooter {
        dialog: dialog
        cancelText: "Fechar"
    }
    onRejected: request.dismiss()
}
