import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi.Ui

ModalDialog {
    id: dialog
    title: request ? request.params.title : ""

    PlainLabel {
        width: parent.width
        text: dialog.request ? dialog.request.params.text : ""
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            text: dialog.request ? dialog.request.params.cancelLabel : ""
            flat: true
            // Qt 6.4's linter cannot see the roles (an extension namespace); they resolve at run time.
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            Accessible.name: text
            Accessible.onPressAction: clicked()
        }
        Button {
            text: dialog.request ? dialog.request.params.okLabel : ""
            // A destructive answer ("danger" in the request) is drawn in red.
            highlighted: !!(dialog.request && dialog.request.params.danger)
            Material.accent: highlighted ? Theme.error : Theme.primary
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
            Accessible.name: text
            Accessible.onPressAction: clicked()
        }
    }
    onAccepted: request.resolve(true)
    onRejected: request.resolve(false)
}
