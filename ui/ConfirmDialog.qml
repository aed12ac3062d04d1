import QtQuick
import Norvi.Ui

ModalDialog {
    id: dialog
    title: request ? request.params.title : ""

    PlainLabel {
        width: parent.width
        text: dialog.request ? dialog.request.params.text : ""
        wrapMode: Text.Wrap
    }

    footer: DialogFooter {
        id: answers
        dialog: dialog
        cancelText: dialog.request ? dialog.request.params.cancelLabel : ""
        okText: dialog.request ? dialog.request.params.okLabel : ""
        // A destructive answer ("danger" in the request) is drawn in red.
        danger: !!(dialog.request && dialog.request.params.danger)
    }
    onOpened: answers.focusAnswer()
    onAccepted: request.resolve(true)
    onRejected: request.resolve(false)
}
