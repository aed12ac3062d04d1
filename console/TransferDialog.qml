import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui

// Destination and blind/attended switch; answers {destination, attended}, anything else is "Cancelar".
ModalDialog {
    id: dialog
    title: request ? request.params.title : ""

    function submit() {
        request.resolve({ destination: destination.text, attended: attended.checked })
    }

    ColumnLayout {
        width: parent.width
        spacing: 8

        PlainLabel {
            text: dialog.request ? dialog.request.params.caption : ""
            font.pixelSize: 12 * Theme.textScale
            opacity: 0.7
        }
        TextField {
            id: destination
            objectName: "transferDestination"
            Layout.fillWidth: true
            placeholderText: dialog.request ? dialog.request.params.hint : ""
            inputMethodHints: Qt.ImhDialableCharactersOnly
            focus: true
            Accessible.name: dialog.request ? dialog.request.params.caption : ""
            Component.onCompleted: forceActiveFocus()
            onAccepted: dialog.submit()
        }
        WrappingSwitch {
            id: attended
            objectName: "transferAttended"
            Layout.fillWidth: true
            checked: false
            text: dialog.request ? dialog.request.params.switchText : ""
            Accessible.name: text
            Accessible.onPressAction: toggle()
        }
        PlainLabel {
            objectName: "transferMode"
            Layout.leftMargin: 8
            text: dialog.request ? (attended.checked ? dialog.request.params.attendedText
                                                     : dialog.request.params.blindText) : ""
            font.pixelSize: 11 * Theme.textScale
            opacity: 0.65
        }
    }

    footer: DialogFooter {
        dialog: dialog
        cancelName: "transferCancel"
        okName: "transferConfirm"
        cancelText: dialog.request ? dialog.request.params.cancelLabel : ""
        okText: dialog.request ? dialog.request.params.okLabel : ""
        okHighlighted: true
    }
    onAccepted: submit()
    onRejected: request.dismiss()
}
